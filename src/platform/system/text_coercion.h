#pragma once
// Coercions of a text variant under the user's locale, as the automation layer coerces a string
// to a number, a Boolean or a date: the first try for a text that reaches a field as a variant.
// They are more forgiving than the conversions of typed texts (locale_number.h, locale_date.h):
// numbers may carry thousands separators, the currency symbol, parentheses for a negative
// amount, an exponent or "&H" hexadecimal, and are rounded half to even where the target has
// fewer decimals; dates may use month names, any of the usual separators and either order of day
// and month. Each returns nullopt when the text does not convert or the value does not fit the
// target. The coercions of variants that hold no text are in variant_conversion.h.

#include <cstdint>
#include <optional>
#include <string_view>

#include "decimal.h"
#include "variant.h"

namespace tf::coercion {

// Thousands separators must group exactly three digits ("1.234,5" under a decimal comma), so a
// text written with the other convention ("1.5" under a decimal comma) is refused, not misread.
std::optional<Decimal> parseNumber(std::string_view text);

std::optional<std::int32_t> int32FromText(std::string_view text);
std::optional<double> doubleFromText(std::string_view text);
std::optional<Currency> currencyFromText(std::string_view text);
// "True" and "False" in any case, or a number: zero is false, any other true.
std::optional<bool> booleanFromText(std::string_view text);
// A date, a time, or a date and a time; a time alone falls on 1899-12-30.
std::optional<DateTime> dateFromText(std::string_view text);

}  // namespace tf::coercion
