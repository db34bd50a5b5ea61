#pragma once
// TFont: the font settings a window or a grid title stores, and the Qt font they give.

#include <string>
#include <string_view>
#include <vector>

#include <QFont>

#include "color.h"
#include "platform/system/stored_properties.h"

namespace tf {

struct TFont {
    std::string name = "MS Sans Serif";
    // Negative: the character height in pixels; positive: the cell height, leading included.
    int height = -11;
    std::string charset = "DEFAULT_CHARSET";  // fontconfig chooses the glyphs; kept as stored
    TColor color = TColor::system(QPalette::Text);
    std::vector<std::string> style;  // members of fsBold, fsItalic, fsUnderline, fsStrikeOut

    // Applies the stored property Font.<sub>; false when there is no such property or the
    // value does not fit it.
    bool setStored(std::string_view sub, const StoredValue& value);

    // The font as Qt draws it; a family the system lacks is substituted by fontconfig.
    QFont toQFont() const;

    friend bool operator==(const TFont&, const TFont&) = default;
};

// The stored group "<group>.Name", "<group>.Height" and the rest, of a component whose font
// `Get` returns and `Set` replaces: a member is applied to a copy, which is set whole.
template <class C, const TFont& (C::*Get)() const, void (C::*Set)(TFont)>
constexpr ComponentProperty storedFont(std::string_view group) {
    return storedGroup(group, [](C& target, std::string_view member, const StoredValue& value) {
        TFont changed = (target.*Get)();
        if (!changed.setStored(member, value))
            return false;
        (target.*Set)(std::move(changed));
        return true;
    });
}

// The height of a line of text in `font`, as the screen draws "0": the measure that scaling
// compares with the stored text height, and that a text box's height is built on, so that the
// two agree.
int cellHeight(const QFont& font);

}  // namespace tf
