#pragma once
// How a grid lays out a field: its width in characters, which side its text keeps to, and
// whether a cell editor may change it at all. One place for every field class.

#include "field.h"

namespace tf {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// Characters a column of this field is wide: a text's size, enough for any number or date of
// its kind otherwise.
int displayWidth(const TField& field);

// Numbers keep to the right, everything else to the left.
TAlignment alignment(const TField& field);

// Byte arrays, memos and the kinds without a text of their own are never typed into a cell.
bool editableInCell(const TField& field);

// How many characters a cell editor takes: the field's size for a text, else no limit (0).
int editorLimit(const TField& field);

}  // namespace tf
