#include "cell_text.h"

#include <algorithm>
#include <string>

#include "platform/db/field.h"
#include "platform/forms/qt_text.h"
#include "platform/system/exception.h"

namespace tf {
namespace {

// Characters that change the order or the look of the text around them without showing
// themselves: with them "abc" RLO "gnp.exe" reads as "abcexe.png". The joiners (U+200C,
// U+200D), the soft hyphen and the variation selectors stay: scripts and emoji need them, and
// they move nothing.
bool spoofs(char16_t c) {
    return c == 0x061C                       // Arabic letter mark
           || c == 0x200B                    // zero-width space
           || c == 0x200E || c == 0x200F     // left-to-right and right-to-left marks
           || (c >= 0x202A && c <= 0x202E)   // embeddings, pop, overrides
           || (c >= 0x2060 && c <= 0x2064)   // word joiner, invisible operators
           || (c >= 0x2066 && c <= 0x2069)   // isolates
           || (c >= 0x206A && c <= 0x206F)   // deprecated format controls
           || c == 0xFEFF                    // zero-width no-break space
           || (c >= 0xFFF9 && c <= 0xFFFB);  // interlinear annotation
}

}  // namespace

QString shownText(const QString& text, bool more) {
    const QString mark = more ? QString(QChar(0x2026)) : QString();
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return spoofs(c.unicode()); }))
        return text + mark;
    QString shown;
    shown.reserve(text.size() + 1);
    for (QChar c : text) {
        if (spoofs(c.unicode()))
            shown += QStringLiteral("[U+%1]").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown + mark;
}

QString cellText(const TField& field, int row) {
    const TField::ShownText value = field.shownTextAt(static_cast<std::size_t>(row), kShownBytes);
    return shownText(qtText(value.text), value.more);
}

bool fitsCellEditor(const TField& field, int row) {
    return !field.shownTextAt(static_cast<std::size_t>(row), kEditedBytes).more;
}

void refuseCellEditor(const TField& field) {
    // Never a silent cut: the value stays whole, and is shown in part.
    throw EDatabaseError("Field '" + field.displayName() +
                         "' cannot be edited in the grid: its text is longer than the " +
                         std::to_string(kEditedBytes / 1024) +
                         " KiB the cell editor takes; the value is kept as it is");
}

}  // namespace tf
