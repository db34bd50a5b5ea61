#include "number_format.h"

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

}  // namespace

std::string formatGeneral(double value) {
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, ec == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    // "1.5e+20" -> "1.5E20", "1e-05" -> "1E-5"
    if (auto e = text.find('e'); e != std::string::npos) {
        std::string mantissa = text.substr(0, e);
        bool negative = text[e + 1] == '-';
        std::string digits = text.substr(e + 2);
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        text = mantissa + "E" + (negative ? "-" : "") + digits;
    }
    if (text == "-0")
        text = "0";
    return withUserSeparator(std::move(text));
}

std::string formatScaled(std::int64_t scaled, int scale) {
    return withUserSeparator(plainDecimalText(scaled, scale));
}

}  // namespace tf
