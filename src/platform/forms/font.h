#pragma once
// TFont: the font settings a window or a grid title stores, and the Qt font they give.

#include <string>
#include <string_view>
#include <vector>

#include <QFont>

#include "color.h"
#include "platform/system/component.h"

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

// The height of a line of text in `font`, as the screen draws "0": the measure that scaling
// compares with the stored text height, and that a text box's height is built on, so that the
// two agree.
int cellHeight(const QFont& font);

}  // namespace tf
