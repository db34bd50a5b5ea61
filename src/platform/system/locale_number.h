#pragma once
// Typed and shown numbers under the user's settings: plain numbers with the user's decimal
// separator, no thousands separators, no currency symbol; amounts of money as the user's
// monetary settings show them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decimal.h"
#include "variant.h"

namespace tf::locale {

// A whole number: optional sign, decimal digits; spaces around are allowed. nullopt when it is
// not one or does not fit 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view text);

// A number: optional sign, digits with at most one decimal separator, optional exponent
// ("1,5E3" under a decimal comma).
std::optional<Decimal> parseNumber(std::string_view text);
std::optional<double> parseFloat(std::string_view text);
std::optional<Currency> parseCurrency(std::string_view text);

// A currency amount as the user's monetary settings show it ("$1,234.50", "1.234,50 €").
std::string moneyText(double value);

}  // namespace tf::locale
