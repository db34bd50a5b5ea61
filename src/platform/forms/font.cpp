#include "font.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

#include "platform/system/ascii.h"
#include "platform/system/codepage.h"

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
    static constexpr StoredProperty<TFont> kOwn[] = {
        storedProperty<TFont>("Name", [](TFont& f, const std::string& name) { f.name = name; }),
        storedProperty<TFont>("Height",
                              [](TFont& f, std::int64_t n) {
                                  if (n == 0 || std::abs(n) > 10000)
                                      return false;
                                  f.height = static_cast<int>(n);
                                  return true;
                              }),
        storedProperty<TFont>("Charset",
                              [](TFont& f, const StoredIdent& id) {
                                  if (!id.name.ends_with("_CHARSET"))
                                      return false;
                                  f.charset = id.name;
                                  return true;
                              }),
        storedProperty<TFont>("Color",
                              [](TFont& f, const StoredValue& v) {
                                  auto c = TColor::fromStored(v);
                                  if (!c)
                                      return false;
                                  f.color = *c;
                                  return true;
                              }),
        storedProperty<TFont>("Style",
                              [](TFont& f, const StoredSet& set) {
                                  for (const auto& m : set.members)
                                      if (std::find(std::begin(kStyles), std::end(kStyles), m) ==
                                          std::end(kStyles))
                                          return false;
                                  f.style = set.members;
                                  return true;
                              }),
    };
    static constexpr StoredProperties<TFont> kTable{kOwn};
    return kTable.apply(*this, sub, value);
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
