#pragma once
// TColor: a colour as the window definition stores it, either a system colour by name
// (clBtnFace) or a number 0x00BBGGRR.

#include <cstdint>
#include <optional>
#include <variant>

#include <QColor>
#include <QPalette>

#include "platform/system/stored_value.h"

namespace tf {

class TColor {
public:
    static TColor system(QPalette::ColorRole role) { return TColor(role); }
    static TColor rgb(std::uint32_t bgr) { return TColor(bgr); }
    // A stored identifier or number; nothing when it names no colour.
    static std::optional<TColor> fromStored(const StoredValue& value);

    // System colours follow the palette of the widget they paint.
    QColor resolve(const QPalette& palette) const;

    friend bool operator==(const TColor&, const TColor&) = default;

private:
    explicit TColor(QPalette::ColorRole role) : value_(role) {}
    explicit TColor(std::uint32_t bgr) : value_(bgr) {}

    std::variant<QPalette::ColorRole, std::uint32_t> value_;
};

}  // namespace tf
