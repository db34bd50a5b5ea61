#pragma once
// Values on their way between the fields and the database file. How each kind is kept: whole
// numbers INTEGER, floating point REAL, Booleans 0 and 1, dates and times ISO-8601 text,
// fixed-point values without losing a digit (see ofCurrency), text UTF-8, byte arrays BLOB.

#include <optional>
#include <string>

#include "platform/system/dbvalue.h"
#include "platform/system/decimal.h"
#include "platform/system/variant.h"

namespace tf::storage {

// The stored value as it is: INTEGER as a 64-bit integer, REAL as a double, TEXT in the ANSI
// code page, BLOB as bytes.
Variant asIs(const DbValueView& v);

// Any variant, each kind as above.
DbValue ofVariant(const Variant& v);

// A fixed-point value: INTEGER when it is whole; REAL when the double reads back as the same
// four decimals; otherwise its exact decimal text as a BLOB, since a numeric column would turn
// that text into a REAL and lose its last digits.
DbValue ofCurrency(Currency c);

// The number held in any storage class: INTEGER, REAL (by its shortest exact digits), or TEXT
// or BLOB holding a plain number ("12.50", "-3e2"); nullopt for anything else.
std::optional<Decimal> numberOf(const DbValueView& v);

// The text of any storage class, UTF-8: numbers by their digits, BLOB by its bytes.
std::string utf8TextOf(const DbValueView& v);

}  // namespace tf::storage
