#include "locale_number.h"

#include <monetary.h>

#include "ascii.h"
#include "locale_settings.h"
#include "number_format.h"

namespace tf::locale {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool sign(std::string_view& s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    return negative;
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::string_view s = trimBlanks(text);
    bool negative = sign(s);
    if (s.empty())
        return std::nullopt;
    for (char c : s)
        if (!isDigit(c))
            return std::nullopt;
    return scaledInteger(makeDecimal(negative, s, 0, 0), 0);
}

std::optional<Decimal> parseNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    bool negative = sign(s);
    const std::string& separator = locale::numberSettings().decimalSeparator;
    std::string digits;
    std::int64_t decimals = 0;
    std::size_t i = 0;
    for (; i < s.size() && isDigit(s[i]); ++i)
        digits.push_back(s[i]);
    if (s.substr(i).starts_with(separator)) {
        for (i += separator.size(); i < s.size() && isDigit(s[i]); ++i, ++decimals)
            digits.push_back(s[i]);
    }
    if (digits.empty())
        return std::nullopt;
    const auto exponent = readExponent(s.substr(i));
    if (!exponent || i + exponent->length != s.size())
        return std::nullopt;
    return makeDecimal(negative, digits, decimals, exponent->value);
}

std::optional<double> parseFloat(std::string_view text) {
    auto d = parseNumber(text);
    return d ? toDouble(*d) : std::nullopt;
}

std::optional<Currency> parseCurrency(std::string_view text) {
    auto d = parseNumber(text);
    if (!d)
        return std::nullopt;
    auto scaled = scaledInteger(*d, 4);
    return scaled ? std::optional<Currency>(Currency{*scaled}) : std::nullopt;
}

std::string moneyText(double value) {
    char buffer[128];
    ssize_t n = strfmon(buffer, sizeof buffer, "%n", value);
    if (n < 0)
        return formatGeneral(value);
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace tf::locale
