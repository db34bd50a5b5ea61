/*
 * Turns typed text into integers, doubles and currency amounts by way of Decimal, so the digits
 * keep their exact value until the last conversion, and writes money with the C library's strfmon.
 * A failed step reaches the caller as nullopt.
 */
#include "locale_number.h"

#include <monetary.h>

#include <algorithm>

#include "ascii.h"
#include "locale_settings.h"
#include "number_format.h"

namespace tf::locale {
std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Refuses a lone sign as well as separators and exponents.
    if (s.empty() || !std::all_of(s.begin(), s.end(), isAsciiDigit))
        return std::nullopt;
    return scaledInteger(makeDecimal(negative, s, 0, 0), 0);
}

std::optional<Decimal> parseNumber(std::string_view text) {
    return parseDecimal(text, locale::numberSettings().decimalSeparator);
}

std::optional<double> parseFloat(std::string_view text) {
    auto d = parseNumber(text);
    return d ? toDouble(*d) : std::nullopt;
}

std::optional<Currency> parseCurrency(std::string_view text) {
    auto d = parseNumber(text);
    return d ? toCurrency(*d) : std::nullopt;
}

std::string moneyText(double value) {
    char buffer[128];
    ssize_t n = strfmon(buffer, sizeof buffer, "%n", value);
    // strfmon returns -1 when the text does not fit the buffer.
    if (n < 0)
        return formatGeneral(value);
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace tf::locale
