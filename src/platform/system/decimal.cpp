/*
 * Handles decimal numbers exactly, as a sign, a string of digits and a power of ten, and converts
 * them to scaled integers, doubles and text. The parsers, decimalOfScaled and shortestDecimal all
 * build their result through makeDecimal, which strips zeros at both ends; scaledInteger relies on
 * that when it rounds. Numbers that do not fit come back as nullopt, while those too small to show
 * become zero.
 */
#include "decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "ascii.h"

namespace tf {
namespace {

// Far beyond any value that fits a double or 64 bits, small enough to never overflow sums.
constexpr std::int64_t kExponentLimit = 1'000'000'000;

}  // namespace

Decimal makeDecimal(bool negative, std::string_view digits, std::int64_t decimals,
                    std::int64_t exponentShift) {
    Decimal d;
    std::size_t first = digits.find_first_not_of('0');
    // Zero in any spelling, and an empty text, returns before the sign is set, so "-0" does not
    // keep its minus here.
    if (first == std::string_view::npos)
        return d;
    std::size_t last = digits.find_last_not_of('0');
    d.negative = negative;
    d.digits = std::string(digits.substr(first, last - first + 1));
    // Each zero cut from the end raises the exponent by one, each decimal lowers it. "1200" with
    // one decimal becomes digits "12" and exponent 0 - 1 + 2 = 1, which is 120.
    std::int64_t exponent =
        exponentShift - decimals + static_cast<std::int64_t>(digits.size() - 1 - last);
    d.exponent = static_cast<std::int32_t>(std::clamp(exponent, -kExponentLimit, kExponentLimit));
    return d;
}

std::optional<std::int64_t> scaledInteger(const Decimal& d, int scale) {
    if (d.isZero())
        return 0;
    const std::int64_t shift = static_cast<std::int64_t>(d.exponent) + scale;
    const auto count = static_cast<std::int64_t>(d.digits.size());
    // How many digits stand before the cut once the value is scaled. The largest int64 has 19
    // digits, so more cannot fit; leaving here also keeps a huge exponent from running the
    // zero-filling loop below.
    const std::int64_t wholeDigits = count + shift;
    if (wholeDigits > 19)
        return std::nullopt;
    if (wholeDigits < 0)
        return 0;  // below a tenth of a unit

    // The negative side reaches one further, to 2^63, so the limit depends on the sign.
    const std::uint64_t limit =
        d.negative ? std::uint64_t{1} << 63
                   : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t acc = 0;
    bool overflow = false;
    auto push = [&](unsigned digit) {
        overflow = overflow || __builtin_mul_overflow(acc, 10u, &acc) ||
                   __builtin_add_overflow(acc, digit, &acc);
    };
    for (std::int64_t i = 0; i < std::min(count, wholeDigits); ++i)
        push(static_cast<unsigned>(d.digits[static_cast<std::size_t>(i)] - '0'));
    for (std::int64_t i = count; i < wholeDigits; ++i)
        push(0);
    if (wholeDigits < count) {
        // Digits are normalised without trailing zeros: anything after the first cut digit is
        // not zero.
        char cut = d.digits[static_cast<std::size_t>(wholeDigits)];
        bool more = wholeDigits + 1 < count;
        // Rounds half to even. With scale 2, 12.345 keeps 1234 and cuts a lone 5: 1234 is even and
        // stays. 12.355 keeps 1235, which is odd and becomes 1236. 12.3451 has more after the 5
        // and goes up to 1235.
        bool up = cut > '5' || (cut == '5' && (more || (acc & 1) != 0));
        if (up)
            overflow = overflow || __builtin_add_overflow(acc, 1u, &acc);
    }
    if (overflow || acc > limit)
        return std::nullopt;
    if (d.negative)
        return static_cast<std::int64_t>(0 - acc);
    return static_cast<std::int64_t>(acc);
}

std::optional<double> toDouble(const Decimal& d) {
    if (d.isZero())
        return d.negative ? -0.0 : 0.0;
    // from_chars ignores the locale, so the text is read alike whatever decimal separator the user
    // has.
    std::string text = d.digits + "e" + std::to_string(d.exponent);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports too large and too small with the same code and leaves `value` alone. The
    // position of the first digit tells them apart: 1e400 gives 1 + 400 > 0 and fails, 1e-400
    // gives a negative sum and becomes zero.
    if (ec == std::errc::result_out_of_range) {
        if (static_cast<std::int64_t>(d.digits.size()) + d.exponent > 0)
            return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return d.negative ? -value : value;
}

std::string plainDecimalText(std::int64_t scaled, int scale) {
    std::uint64_t magnitude =
        scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string digits = std::to_string(magnitude);
    // Pads until one digit is left for the whole part: 5 at scale 4 becomes "00005" and then
    // "0.0005". 12500 needs no padding and gives "1.25".
    if (static_cast<int>(digits.size()) <= scale)
        digits.insert(0, static_cast<std::size_t>(scale + 1) - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
    std::string fraction = digits.substr(whole.size());
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string out = scaled < 0 ? "-" : "";
    out += whole;
    if (!fraction.empty()) {
        out.push_back('.');
        out += fraction;
    }
    return out;
}

std::optional<Currency> toCurrency(const Decimal& d) {
    // Currency counts ten-thousandths, so 1.25 becomes 12500 and a fifth decimal is rounded half
    // to even.
    auto scaled = scaledInteger(d, 4);
    return scaled ? std::optional<Currency>(Currency{*scaled}) : std::nullopt;
}

std::optional<Decimal> parsePlainDecimal(std::string_view text) {
    return parseDecimal(text, ".");
}

std::optional<Decimal> parseDecimal(std::string_view text, std::string_view separator) {
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::string digits;
    std::int64_t decimals = 0;
    std::size_t i = 0;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i)
        digits.push_back(s[i]);
    if (!separator.empty() && s.substr(i).starts_with(separator)) {
        for (i += separator.size(); i < s.size() && isAsciiDigit(s[i]); ++i, ++decimals)
            digits.push_back(s[i]);
    }
    // One digit on either side of the separator is enough: ".5" and "5." are read, a lone
    // separator or sign is not.
    if (digits.empty())
        return std::nullopt;
    const auto exponent = readExponent(s.substr(i));
    // Anything left after the exponent refuses the whole text. With "," as separator, "1,5e3"
    // passes as digits "15", one decimal and exponent 3, which makeDecimal turns into 15 times
    // 10^2.
    if (!exponent || i + exponent->length != s.size())
        return std::nullopt;
    return makeDecimal(negative, digits, decimals, exponent->value);
}

Decimal decimalOfScaled(std::int64_t value, std::int64_t decimals) {
    // The magnitude in unsigned arithmetic: the smallest int64 has no positive counterpart.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return makeDecimal(value < 0, std::to_string(magnitude), decimals, 0);
}

std::optional<ExponentPart> readExponent(std::string_view s) {
    ExponentPart part;
    // A missing exponent is no failure, and the caller goes on with the default part; an "e"
    // without digits after it, as in "1e+", is one.
    if (s.empty() || (s[0] != 'e' && s[0] != 'E'))
        return part;
    std::size_t i = 1;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    if (i >= s.size() || !isAsciiDigit(s[i]))
        return std::nullopt;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i)
        part.value = std::min(part.value * 10 + (s[i] - '0'), kExponentLimit);
    if (negative)
        part.value = -part.value;
    part.length = i;
    return part;
}

Decimal shortestDecimal(double value) {
    char buffer[64];
    // Without a format or precision to_chars writes the shortest text that reads back as the same
    // double, so 0.1 gives the single digit 1 and not its long binary expansion. Infinity and NaN
    // come out as words, which the parser refuses, and end as the default Decimal.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return {};
    return parsePlainDecimal(std::string_view(buffer, static_cast<std::size_t>(end - buffer)))
        .value_or(Decimal{});
}

}  // namespace tf
