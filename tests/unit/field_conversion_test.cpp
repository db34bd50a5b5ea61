// The conversions under the fields: exact decimal rounding, the general number format of
// messages and cells, and the number syntax of a variant's first try.
#include <gtest/gtest.h>

#include "field_fixture.h"
#include "platform/system/decimal.h"
#include "platform/system/number_format.h"
#include "platform/system/text_coercion.h"

namespace {

// The two locales swap the roles of point and comma: English writes 1,234.5 where German writes
// 1.234,5. A conversion that ignored the locale would fail the cases of one of them.
constexpr const char* EN = "en_US.UTF-8";
constexpr const char* DE = "de_DE.UTF-8";

// A decimal text and the integer it gives when multiplied by ten to the power of scale; nullopt
// where the rounded result does not fit in 64 bits.
struct ScaleCase {
    const char* text;
    int scale;
    std::optional<std::int64_t> scaled;
};

// The test framework prints a case through this; without it a failure would show the bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const ScaleCase& c) {
    return os << c.text << " at scale " << c.scale;
}

class ScaledInteger : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledInteger, RoundsHalfToEvenAndRefusesWhatDoesNotFit) {
    auto d = tf::parsePlainDecimal(GetParam().text);
    ASSERT_TRUE(d);
    EXPECT_EQ(tf::scaledInteger(*d, GetParam().scale), GetParam().scaled);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScaledInteger,
    testing::Values(ScaleCase{"0.5", 0, 0}, ScaleCase{"1.5", 0, 2}, ScaleCase{"-2.5", 0, -2},
                    ScaleCase{"2.5000001", 0, 3}, ScaleCase{"0.49999999999999999999", 0, 0},
                    ScaleCase{"123.45675", 4, 1234568}, ScaleCase{"123.45665", 4, 1234566},
                    ScaleCase{"1e-30", 4, 0}, ScaleCase{"12e3", 0, 12000},
                    ScaleCase{"9223372036854775807", 0, 9223372036854775807},
                    ScaleCase{"-9223372036854775808", 0, -9223372036854775807 - 1},
                    ScaleCase{"9223372036854775808", 0, std::nullopt},
                    ScaleCase{"9223372036854775807.5", 0, std::nullopt},
                    ScaleCase{"922337203685477.5807", 4, 9223372036854775807},
                    ScaleCase{"1e19", 0, std::nullopt}, ScaleCase{"1e999999999", 0, std::nullopt},
                    ScaleCase{"0", 4, 0}, ScaleCase{"-0.00", 4, 0}));

struct FormatCase {
    const char* locale;
    double value;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << c.locale << " " << c.text;
}

class GeneralFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(GeneralFormat, ShowsUpToFifteenDigitsWithTheUsersSeparator) {
    fieldtest::LocaleSwitch locale(GetParam().locale);
    ASSERT_TRUE(locale.ok());
    EXPECT_EQ(tf::formatGeneral(GetParam().value), GetParam().text);
}

// Plain form reaches from 0.0001 up to fifteen digits before the separator; 0.00001 turns into
// 1E-5 and 1e15, with sixteen digits, into 1E15. The sum 0.1 + 0.2 is slightly more than 0.3 as a
// double, and rounding to fifteen digits hides that. Minus zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, GeneralFormat,
    testing::Values(FormatCase{EN, 2147483647, "2147483647"}, FormatCase{EN, 70000, "70000"},
                    FormatCase{EN, -32768, "-32768"}, FormatCase{EN, -2147483648.0, "-2147483648"},
                    FormatCase{EN, 0, "0"}, FormatCase{EN, -0.0, "0"}, FormatCase{EN, 1.5, "1.5"},
                    FormatCase{DE, 1.5, "1,5"}, FormatCase{EN, 0.1 + 0.2, "0.3"},
                    FormatCase{EN, 0.0001, "0.0001"}, FormatCase{EN, 0.00001, "1E-5"},
                    FormatCase{DE, 1.25e-7, "1,25E-7"},
                    FormatCase{EN, 123456789012345, "123456789012345"},
                    FormatCase{EN, 1e15, "1E15"}, FormatCase{EN, -1.5e300, "-1.5E300"}));

struct NumberCase {
    const char* locale;
    const char* text;
    // Written with a point in both locales, since parsePlainDecimal reads it, and it must be a
    // text which that function accepts.
    const char* value;  // in plain form, or nullptr when refused
};

std::ostream& operator<<(std::ostream& os, const NumberCase& c) {
    return os << c.locale << " '" << c.text << "'";
}

class TextCoercionNumber : public testing::TestWithParam<NumberCase> {};

// Group separators must part groups of three, so 1,234,567.5 is read but 1,2345 and 1234,567 are
// refused. Parentheses make a number negative: (1,000) is -1000. &h1F is hexadecimal, 16 + 15 =
// 31, and &O17 octal, 8 + 7 = 15, so &O9 has no valid digit.
TEST_P(TextCoercionNumber, ReadsTheLocalesNumberSyntax) {
    fieldtest::LocaleSwitch locale(GetParam().locale);
    ASSERT_TRUE(locale.ok());
    auto got = tf::coercion::parseNumber(GetParam().text);
    if (!GetParam().value) {
        EXPECT_FALSE(got) << "read as " << (got ? got->digits : "");
        return;
    }
    ASSERT_TRUE(got);
    auto expected = tf::parsePlainDecimal(GetParam().value);
    // Sign, digits and exponent are compared one by one and not as a value, so both parsers must
    // break a number up in the same way.
    EXPECT_EQ(got->negative, expected->negative);
    EXPECT_EQ(got->digits, expected->digits);
    EXPECT_EQ(got->exponent, expected->exponent);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, TextCoercionNumber, testing::Values(
    NumberCase{EN, "1,234,567.5", "1234567.5"},
    NumberCase{DE, "1.234.567,5", "1234567.5"},
    NumberCase{EN, "  +12  ", "12"},
    NumberCase{EN, ".5", "0.5"},
    NumberCase{EN, "5.", "5"},
    NumberCase{EN, "(1,000)", "-1000"},
    NumberCase{EN, "-$5.25", "-5.25"},
    NumberCase{EN, "$ 5", "5"},
    NumberCase{DE, "5 \xE2\x82\xAC", "5"},
    NumberCase{DE, "1,5e-3", "0.0015"},
    NumberCase{EN, "&h1F", "31"},
    NumberCase{EN, "&O17", "15"},
    NumberCase{EN, "1,2345", nullptr},
    NumberCase{EN, "1234,567", nullptr},
    NumberCase{EN, ",123", nullptr},
    NumberCase{EN, "&O9", nullptr},
    NumberCase{EN, "&H", nullptr},
    NumberCase{EN, "1e", nullptr},
    NumberCase{EN, "+-5", nullptr},
    NumberCase{EN, "(5", nullptr},
    NumberCase{EN, "5 5", nullptr},
    NumberCase{EN, "$", nullptr},
    NumberCase{EN, "", nullptr},
    NumberCase{DE, "1,5,5", nullptr}));
// clang-format on

}  // namespace
