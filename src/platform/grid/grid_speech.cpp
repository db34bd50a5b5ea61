/*
 * Turns the grid's states, counts and refusals into short phrases, keeping nothing between calls.
 * An empty string means there is nothing to say, and TDBGrid::tell drops it. TDBGrid::rowWords
 * strings titledValue's phrases together for a whole row.
 */
#include "grid_speech.h"

#include "platform/db/field.h"
#include "platform/db/field_display.h"
#include "platform/forms/qt_text.h"

namespace tf {

QString recordStateWords(TDataSetState state) {
    switch (state) {
        case TDataSetState::dsBrowse:
            return QStringLiteral("browsing");
        case TDataSetState::dsEdit:
            return QStringLiteral("editing");
        case TDataSetState::dsInsert:
            return QStringLiteral("new record");
        case TDataSetState::dsInactive:
            break;
    }
    return {};
}

QString cellEditorName(const QString& columnTitle, int row) {
    return QStringLiteral("%1, row %2").arg(columnTitle).arg(row);
}

QString refusalWords(const TField& field, std::optional<char32_t> refused, bool editing,
                     bool modifiable) {
    const QString column = qtText(field.fieldName());
    if (refused) {
        // fromUcs4 takes a pointer and a length; a code point above U+FFFF becomes two QChars.
        const char32_t c[] = {*refused};
        return QStringLiteral("\"%1\" is not allowed in %2").arg(QString::fromUcs4(c, 1), column);
    }
    // Causes run from the widest to the narrowest: a read-only field in a table that cannot be
    // modified is put down to the table.
    if (!editing || !modifiable)
        return QStringLiteral("the table is read-only");
    if (field.readOnly())
        return QStringLiteral("%1 is read-only").arg(column);
    if (!editableInCell(field))
        return QStringLiteral("%1 cannot be edited in the grid").arg(column);
    return {};
}

QString selectionWords(int rows, int columns) {
    // Each arg fills the lowest marker left, so 1 and 3 give "1 row by 3 columns selected".
    return QStringLiteral("%1 %2 by %3 %4 selected")
        .arg(rows)
        .arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
        .arg(columns)
        .arg(columns == 1 ? QStringLiteral("column") : QStringLiteral("columns"));
}

QString pastedWords(std::size_t rows) {
    return rows == 1 ? QStringLiteral("1 row pasted") : QStringLiteral("%1 rows pasted").arg(rows);
}

QString blankWords() {
    return QStringLiteral("blank");
}

QString titledValue(const QString& title, const QString& value) {
    return title + QLatin1Char(' ') + (value.isEmpty() ? blankWords() : value);
}

QString joinedDescription(const QString& first, const QString& second) {
    // With one part empty the other returns alone, so no "; " is left hanging.
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral("; ") + second;
}

}  // namespace tf
