#pragma once
// Exact decimal numbers. Texts become whole and fixed-point values through their digits, never
// through binary floating point, so that no digit that the user wrote is lost or invented.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "variant.h"

namespace tf {

// value = (negative ? -1 : 1) * digits * 10^exponent
struct Decimal {
    bool negative = false;
    std::string digits;  // ASCII digits without leading zeros; empty for zero
    std::int32_t exponent = 0;

    bool isZero() const { return digits.empty(); }
};

// Builds a decimal from digits as written (leading zeros allowed) and a point position: the
// digits after the point count as decimals.
// An exponent part at the start of a number's rest: "e12", "E-3", "e+7". Its value is capped
// far beyond any double's range; `length` is 0 when the text does not start with e or E.
struct ExponentPart {
    std::int64_t value = 0;
    std::size_t length = 0;
};
// Nullopt when an e is not followed by digits.
std::optional<ExponentPart> readExponent(std::string_view s);

// An integer divided by 10^decimals, exactly; every int64 value included.
Decimal decimalOfScaled(std::int64_t value, std::int64_t decimals);

Decimal makeDecimal(bool negative, std::string_view digits, std::int64_t decimals,
                    std::int64_t exponentShift);

// The value in units of 10^-scale, rounded half to even; nullopt when it does not fit 64 bits.
std::optional<std::int64_t> scaledInteger(const Decimal& d, int scale);

// The nearest double; nullopt when the magnitude is too large for one. Tiny values become 0.
std::optional<double> toDouble(const Decimal& d);
// Rounded half to even to four decimals; nullopt when it does not fit.
std::optional<Currency> toCurrency(const Decimal& d);

// Text as SQLite writes numbers: "-123.4567", a point, no exponent, no trailing zeros.
std::string plainDecimalText(std::int64_t scaled, int scale);

// A number written with an optional sign, digits with at most one `separator` and an optional
// exponent ("-1.5", "2.5e-07", "12"); blanks around are allowed.
std::optional<Decimal> parseDecimal(std::string_view text, std::string_view separator);
// The form that SQLite and std::to_chars write: the separator is ".".
std::optional<Decimal> parsePlainDecimal(std::string_view text);

// The digits of a double in its shortest exact form: reading them back gives the same double.
Decimal shortestDecimal(double value);

}  // namespace tf
