#include "font.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

#include "platform/system/codepage.h"
#include "platform/system/text.h"

namespace tf {
namespace {
constexpr std::string_view kStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

bool hasStyle(const std::vector<std::string>& style, std::string_view member) {
    return std::find(style.begin(), style.end(), member) != style.end();
}

// Faces of window definitions that Linux desktops lack, and the face drawn in their place: one
// whose captions fit the widths stored for them and whose "0" is as high as stored (13 pixels
// at 11), so a window made for them keeps its layout. Left to fontconfig, the stored face falls
// back to a wider one that cuts short captions off.
struct Substitute {
    std::string_view stored;
    const char* drawn;
};
constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
};

// The stored face first, so a system that has it draws it; then the substitute.
QStringList families(const std::string& name) {
    QStringList out{QString::fromStdU16String(codepage::utf16FromAnsi(name))};
    for (const Substitute& s : kSubstitutes)
        if (equalsIgnoringAsciiCase(s.stored, name))
            out.append(QString::fromLatin1(s.drawn));
    return out;
}
}  // namespace

bool TFont::setStored(std::string_view sub, const StoredValue& value) {
    if (sub == "Name") {
        auto s = std::get_if<std::string>(&value);
        if (!s)
            return false;
        name = *s;
        return true;
    }
    if (sub == "Height") {
        auto n = std::get_if<std::int64_t>(&value);
        if (!n || *n == 0 || std::abs(*n) > 10000)
            return false;
        height = static_cast<int>(*n);
        return true;
    }
    if (sub == "Charset") {
        if (auto id = std::get_if<StoredIdent>(&value); id && id->name.ends_with("_CHARSET")) {
            charset = id->name;
            return true;
        }
        return false;
    }
    if (sub == "Color") {
        auto c = TColor::fromStored(value);
        if (!c)
            return false;
        color = *c;
        return true;
    }
    if (sub == "Style") {
        auto set = std::get_if<StoredSet>(&value);
        if (!set)
            return false;
        for (const auto& m : set->members)
            if (std::find(std::begin(kStyles), std::end(kStyles), m) == std::end(kStyles))
                return false;
        style = set->members;
        return true;
    }
    return false;
}

QFont TFont::toQFont() const {
    QFont font;
    font.setFamilies(families(name));
    font.setBold(hasStyle(style, "fsBold"));
    font.setItalic(hasStyle(style, "fsItalic"));
    font.setUnderline(hasStyle(style, "fsUnderline"));
    font.setStrikeOut(hasStyle(style, "fsStrikeOut"));
    if (height < 0) {
        font.setPixelSize(-height);
    } else {
        // A cell height: take the character height that gives this cell in the real font.
        font.setPixelSize(height);
        int cell = QFontMetrics(font).height();
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(double(height) * height / cell))));
    }
    return font;
}

int cellHeight(const QFont& font) {
    return QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("0")).height();
}

}  // namespace tf
