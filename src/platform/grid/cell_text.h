#pragma once
// What a cell shows of a value, and how long a value its editor takes. A value may be of any
// size and hold any character: a cell shows a bounded beginning with a mark that more follows,
// and shows the invisible controls that would reorder or hide its text, so that what a person
// sees (or hears) is the text as it is. Only the showing changes: the record, the file and the
// cell editor keep the value as it is.

#include <cstddef>

#include <QString>

namespace tf {

class TField;

// Bytes of a value a cell shows: more than a cell as wide as the widest screen can hold, and
// more than any number, date or GUID ever takes, so that only texts and bytes are ever cut.
inline constexpr std::size_t kShownBytes = 2048;

// Bytes of text the one-line cell editor takes: beyond this every key in it would wait on the
// laying out of the whole line.
inline constexpr std::size_t kEditedBytes = std::size_t(1) << 18;

// The text of `field` in `row` as its cell shows it and assistive technology reads it.
QString cellText(const TField& field, int row);

// The text as shown: each control that reorders text or is invisible (direction embeddings,
// overrides, isolates and marks, zero-width and other invisible format characters) as a visible
// "[U+XXXX]", and "…" after it when `more` of the value follows.
QString shownText(const QString& text, bool more);

// Whether the value of `field` in `row` is no longer than the cell editor takes; read up to
// that length only.
bool fitsCellEditor(const TField& field, int row);

// Says, naming the field, that its value is too long for the cell editor.
[[noreturn]] void refuseCellEditor(const TField& field);

}  // namespace tf
