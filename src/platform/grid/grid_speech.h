#pragma once
// The words the grid gives assistive technology: where the person is, what state the record is
// in, and why a change was refused. A screen reader speaks each of them as it stands, so they
// are short and plain.

#include <optional>

#include <QString>

#include "platform/db/dataset.h"

namespace tf {

class TField;

// "browsing", "editing", "new record"; empty while the dataset is closed.
QString recordStateWords(TDataSetState state);

// The cell editor's name: its column's title and the record's row, counted from 1.
QString cellEditorName(const QString& columnTitle, int row);

// Why typing into `field` changed nothing: the character `refused` is not one it takes, or,
// without one, the change itself was refused because of what `field`, the grid (`editing` off)
// or its dataset (`modifiable` false) allows.
QString refusalWords(const TField& field, std::optional<char32_t> refused, bool editing,
                     bool modifiable);

// How many cells are selected, when more than one: "3 rows by 2 columns selected".
QString selectionWords(int rows, int columns);

// What a paste did: "1 row pasted", "12 rows pasted".
QString pastedWords(std::size_t rows);

// A value as read with its row: after its column's title, "blank" when it is empty.
QString titledValue(const QString& title, const QString& value);

// An empty cell's name, so that a reader says it rather than skipping it.
QString blankWords();

// Two parts of a description, the empty ones left out.
QString joinedDescription(const QString& first, const QString& second);

}  // namespace tf
