/*
 * Turns doubles and scaled integers into text with the user's decimal separator. Digits are first
 * produced with a "." whatever the locale, then the exponent and a negative zero are tidied, and
 * the separator is swapped in last. NaN and infinities leave early as fixed words, so the later
 * steps see finite numbers only.
 */
#include "number_format.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "decimal.h"
#include "locale_settings.h"

namespace tf {
namespace {

std::string withUserSeparator(std::string text) {
    const std::string& separator = locale::numberSettings().decimalSeparator;
    if (auto point = text.find('.'); point != std::string::npos && separator != ".")
        text.replace(point, 1, separator);
    return text;
}

// "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5"; "-0" -> "0".
std::string tidyExponent(std::string text) {
    if (auto e = text.find('e'); e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        bool negative = text[e + 1] == '-';
        std::string digits = text.substr(e + 2);
        // Keeps the last digit even when all are zeros: "05" becomes "5" and "00" becomes "0".
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        text = mantissa + "E" + (negative ? "-" : "") + digits;
    }
    if (text == "-0")
        text = "0";
    return text;
}

const char* nonFinite(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    return nullptr;
}

}  // namespace

std::string formatGeneral(double value) {
    if (const char* text = nonFinite(value))
        return text;
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    return withUserSeparator(tidyExponent(std::move(text)));
}

std::string formatExact(double value) {
    if (const char* text = nonFinite(value))
        return text;
    // The shortest digits that read back exactly, laid out as formatGeneral lays out its 15:
    // fixed notation for decimal exponents from -4 to 14, else scientific.
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    assert(ec == std::errc());
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    std::size_t e = sci.find('e');
    int exponent = 0;
    // from_chars rejects a leading "+", so that sign is skipped, while a "-" is left for it to
    // read.
    std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                    exponent);
    std::string text;
    if (exponent < -4 || exponent >= 15) {
        text = std::string(sci);
    } else {
        bool negative = sci.front() == '-';
        std::string digits;
        for (char c : sci.substr(0, e))
            if (c >= '0' && c <= '9')
                digits.push_back(c);
        // 0.00015 arrives as "1.5e-04": four zeros before the digits "15" give "000015", and the
        // point after the first gives "0.00015".
        if (exponent < 0) {
            digits.insert(0, static_cast<std::size_t>(-exponent), '0');
            digits.insert(1, ".");
        } else if (static_cast<std::size_t>(exponent) + 1 < digits.size()) {
            // 12.5 has digits "125" and exponent 1, so the point goes in at index 2.
            digits.insert(static_cast<std::size_t>(exponent) + 1, ".");
        } else {
            // 1500 has digits "15" and exponent 3, so two zeros fill it up to the units place.
            digits.append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
        }
        text = (negative ? "-" : "") + digits;
    }
    return withUserSeparator(tidyExponent(std::move(text)));
}

std::string formatScaled(std::int64_t scaled, int scale) {
    return withUserSeparator(plainDecimalText(scaled, scale));
}

}  // namespace tf
