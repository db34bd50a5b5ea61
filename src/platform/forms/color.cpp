/*
 * Turns stored values into colours and colours into QColor. Numbers and plain names become a fixed
 * value at once, while a system name keeps only its palette role, which resolve() looks up in the
 * palette it is given.
 */
#include "color.h"

#include <string_view>

namespace tf {

std::optional<TColor> TColor::fromStored(const StoredValue& value) {
    if (auto n = std::get_if<std::int64_t>(&value)) {
        // Only 24 bits are allowed: 0x01000000 is refused rather than cut down to black.
        if (*n < 0 || *n > 0xFFFFFF)
            return std::nullopt;
        return rgb(static_cast<std::uint32_t>(*n));
    }
    auto id = std::get_if<StoredIdent>(&value);
    if (!id)
        return std::nullopt;
    static const std::pair<std::string_view, QPalette::ColorRole> kSystem[] = {
        {"clBtnFace", QPalette::Button},      {"clBtnText", QPalette::ButtonText},
        {"clWindow", QPalette::Base},         {"clWindowText", QPalette::Text},
        {"clHighlight", QPalette::Highlight}, {"clHighlightText", QPalette::HighlightedText},
    };
    // Names must match exactly, letter case included.
    for (const auto& [name, role] : kSystem)
        if (id->name == name)
            return system(role);
    static const std::pair<std::string_view, std::uint32_t> kPlain[] = {
        {"clBlack", 0x000000}, {"clWhite", 0xFFFFFF}, {"clRed", 0x0000FF},
        {"clGreen", 0x008000}, {"clBlue", 0xFF0000},  {"clGray", 0x808080},
    };
    for (const auto& [name, bgr] : kPlain)
        if (id->name == name)
            return rgb(bgr);
    return std::nullopt;
}

QColor TColor::resolve(const QPalette& palette) const {
    // The Active group is used whatever state the widget is in.
    if (auto role = std::get_if<QPalette::ColorRole>(&value_))
        return palette.color(QPalette::Active, *role);
    auto bgr = std::get<std::uint32_t>(value_);
    // Red is the lowest byte: clBlue, 0xFF0000, gives red 0, green 0 and blue 255.
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace tf
