#include "cell_text.h"

#include <string>

#include "platform/db/field.h"
#include "platform/forms/qt_text.h"
#include "platform/system/exception.h"

namespace tf {

QString shownText(const QString& text, bool more) {
    return more ? text + QChar(0x2026) : text;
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
