#pragma once
// Coercions of a variant that holds no text: to text, to a number. Booleans count as -1 and 0
// and dates as their day count, as the automation layer coerces them.

#include <optional>
#include <string>

#include "decimal.h"
#include "variant.h"

namespace tf {

// The text of a value as the user reads it: numbers with the user's decimal separator, dates
// in the user's format, Booleans "True" and "False", byte arrays as their bytes. Empty for null.
std::string textOfVariant(const Variant& v);

// The exact number a numeric, Boolean or date variant stands for; nullopt for text, bytes and
// null.
std::optional<Decimal> numberOfVariant(const Variant& v);
std::optional<double> doubleOfVariant(const Variant& v);

}  // namespace tf
