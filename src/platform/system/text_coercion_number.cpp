/*
 * Reads a number from a text by moving a cursor from left to right over the optional currency
 * symbol, sign or parenthesis, digits and exponent. The result is an exact decimal, and the typed
 * conversions narrow it to their target, so they share one grammar and differ in rounding and
 * range. A text is accepted only if the cursor reaches its end; anything left over refuses the
 * whole.
 */
#include <limits>

#include "ascii.h"
#include "locale_settings.h"
#include "text_coercion.h"

namespace tf::coercion {
namespace {

// A cursor over text it does not own, so that text must outlive it. Copying the scanner saves a
// position, which lets the parser look ahead and commit only on success.
class Scanner {
public:
    explicit Scanner(std::string_view s) : rest_(s) {}
    bool atEnd() const { return rest_.empty(); }
    char peek() const { return rest_.empty() ? '\0' : rest_.front(); }
    void skipSpace() {
        while (!rest_.empty() && isAsciiSpace(rest_.front()))
            rest_.remove_prefix(1);
    }
    // An empty symbol or separator is never found; otherwise starts_with would report a match at
    // any position.
    bool take(std::string_view what) {
        if (what.empty() || !rest_.starts_with(what))
            return false;
        rest_.remove_prefix(what.size());
        return true;
    }
    bool takeIgnoringCase(std::string_view what) {
        if (what.empty() || rest_.size() < what.size() ||
            !equalsIgnoringAsciiCase(rest_.substr(0, what.size()), what))
            return false;
        rest_.remove_prefix(what.size());
        return true;
    }
    std::string_view digits() {
        std::size_t n = 0;
        while (n < rest_.size() && isAsciiDigit(rest_[n]))
            ++n;
        std::string_view d = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return d;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

// The digits of "&H1F" or "&O17", after the prefix: a whole number in base 16 or 8.
std::optional<Decimal> radixNumber(Scanner& sc, int base, bool negative) {
    std::uint64_t value = 0;
    std::size_t count = 0;
    for (char c = sc.peek();; c = sc.peek()) {
        int digit = hexDigitValue(c);
        if (digit < 0 || digit >= base)
            break;
        // Checked before multiplying: a value up to 2^60 - 1 times 16 plus 15 still fits 64 bits.
        // Base 8 shares the bound, which is stricter than it needs.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4))
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        sc.take(std::string_view(&c, 1));
        ++count;
    }
    if (count == 0)
        return std::nullopt;
    std::string text = std::to_string(value);
    return makeDecimal(negative, text, 0, 0);
}

}  // namespace

std::optional<Decimal> parseNumber(std::string_view text) {
    const locale::NumberSettings& ns = locale::numberSettings();
    Scanner sc(text);
    bool negative = false;
    bool paren = false;
    bool currency = false;
    // Called before the sign, after it and after the digits, so "$-5", "-$5" and "5$" are all read
    // under that symbol. The flag admits one symbol; a second stays unread and refuses the text.
    auto symbol = [&] {
        sc.skipSpace();
        if (!currency && sc.take(ns.currencySymbol)) {
            currency = true;
            sc.skipSpace();
        }
    };

    symbol();
    if (sc.take("(")) {
        paren = true;
    } else if (sc.peek() == '-' || sc.peek() == '+') {
        negative = sc.peek() == '-';
        sc.take(std::string_view(sc.rest().data(), 1));
    }
    symbol();
    // Parentheses already mean a negative amount, so "(-5)" is refused.
    if (paren && (sc.peek() == '-' || sc.peek() == '+'))
        return std::nullopt;

    std::optional<Decimal> result;
    if (int base = sc.takeIgnoringCase("&H") ? 16 : sc.takeIgnoringCase("&O") ? 8 : 0) {
        result = radixNumber(sc, base, negative || paren);
        if (!result)
            return std::nullopt;
    } else {
        // Digits from all groups and the fraction are joined, and decimals says where the point
        // falls: with "," for thousands and ".", "(1,234.50)" gives "123450" with 2 decimals,
        // negative.
        std::string digits;
        std::int64_t decimals = 0;
        std::string_view first = sc.digits();
        digits += first;
        // Groups of exactly three digits after each thousands separator.
        if (!first.empty() && first.size() <= 3 && !ns.thousandsSeparator.empty()) {
            while (sc.rest().starts_with(ns.thousandsSeparator)) {
                // The probe reads the whole run of digits after the separator, so "1,2345" is
                // refused for a group of four, and sc moves on only after a valid group.
                Scanner probe(sc.rest().substr(ns.thousandsSeparator.size()));
                std::string_view group = probe.digits();
                if (group.size() != 3)
                    return std::nullopt;
                sc = probe;
                digits += group;
            }
        }
        if (sc.take(ns.decimalSeparator)) {
            std::string_view fraction = sc.digits();
            digits += fraction;
            decimals = static_cast<std::int64_t>(fraction.size());
        }
        // Either side of the decimal separator may be missing, as in ".5" or "5.", but not both.
        if (digits.empty())
            return std::nullopt;
        const auto exponent = readExponent(sc.rest());
        if (!exponent)
            return std::nullopt;
        sc.take(sc.rest().substr(0, exponent->length));
        result = makeDecimal(negative || paren, digits, decimals, exponent->value);
    }
    symbol();
    // The parenthesis must close after any trailing symbol: "(5$)" is read, "(5)$" is not.
    if (paren && !sc.take(")"))
        return std::nullopt;
    sc.skipSpace();
    if (!sc.atEnd())
        return std::nullopt;
    return result;
}

std::optional<std::int32_t> int32FromText(std::string_view text) {
    auto d = parseNumber(text);
    if (!d)
        return std::nullopt;
    // Rounds before the range check, so "2.5" gives 2 and "3.5" gives 4, while "2147483648" does
    // not fit.
    auto v = scaledInteger(*d, 0);
    if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
        *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<double> doubleFromText(std::string_view text) {
    auto d = parseNumber(text);
    return d ? toDouble(*d) : std::nullopt;
}

std::optional<Currency> currencyFromText(std::string_view text) {
    auto d = parseNumber(text);
    return d ? toCurrency(*d) : std::nullopt;
}

std::optional<bool> booleanFromText(std::string_view text) {
    // Trimmed here because the comparisons with the two words need the whole text to match.
    std::string_view s = text;
    while (!s.empty() && isAsciiSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(s.back()))
        s.remove_suffix(1);
    if (equalsIgnoringAsciiCase(s, "True"))
        return true;
    if (equalsIgnoringAsciiCase(s, "False"))
        return false;
    auto d = parseNumber(s);
    if (!d)
        return std::nullopt;
    // Tests the unrounded number, so "0.4" is true although it would round to 0 as an integer.
    return !d->isZero();
}

}  // namespace tf::coercion
