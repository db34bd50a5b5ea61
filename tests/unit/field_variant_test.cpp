// Assignment from a variant holding text, as the update command does it: what each field class
// takes, cuts or refuses, under a decimal-point and a decimal-comma locale.
#include <gtest/gtest.h>

#include "field_fixture.h"
#include "platform/system/exception.h"

namespace {

using fieldtest::Kind;
using fieldtest::kNull;

// Each locale must be installed where the tests run: the parameterised test below fails, and does
// not skip, when the switch to one does not succeed.
constexpr const char* EN = "en_US.UTF-8";
constexpr const char* DE = "de_DE.UTF-8";
constexpr const char* ZH = "zh_TW.UTF-8";

// One row of the table. Each row fills either shown or refused and leaves the other null; refused
// alone picks the branch the test takes. A new row that left both null would reach the display
// comparison with no text to compare.
struct VariantCase {
    const char* locale;
    Kind kind;
    const char* input;
    const char* shown;    // display text afterwards, when taken
    const char* refused;  // the message, when refused
};

// GoogleTest finds this operator by argument-dependent lookup and prints the row with it when a
// case fails; without it the report would be a dump of the struct's bytes. The kind appears as its
// number.
std::ostream& operator<<(std::ostream& os, const VariantCase& c) {
    return os << c.locale << " kind " << static_cast<int>(c.kind) << " '" << c.input << "'";
}

class VariantAssignment : public testing::TestWithParam<VariantCase> {};

TEST_P(VariantAssignment, TakesOrRefusesTheText) {
    const VariantCase& c = GetParam();
    // Declared before the field, so it is destroyed after it: creating the field, reading the text
    // and formatting the result all happen within the life of the switch.
    fieldtest::LocaleSwitch locale(c.locale);
    // A fatal assertion, which leaves the test here: under another locale the expected texts would
    // say nothing. "1.234", for one, is 1234 to an Integer field only where the dot groups
    // thousands.
    ASSERT_TRUE(locale.ok()) << "locale missing: " << c.locale;
    fieldtest::OneField one(c.kind);
    if (c.refused) {
        try {
            one.field().setValue(tf::Variant(std::string(c.input)));
            // Reached only when the assignment did not throw. FAIL records the failure and
            // returns, so the checks after the catch run for a real refusal alone. An exception of
            // another type is not caught here, and GoogleTest reports it as a failure.
            FAIL() << "taken as " << fieldtest::shown(one.field());
        } catch (const tf::EDatabaseError& e) {
            // The whole message is compared, so a row also fixes which check refused the text and
            // how the number is written: "70.000" under DE is reported as 70000, without grouping.
            EXPECT_EQ(e.message(), c.refused);
        }
        // The refused field keeps its value and joins nothing.
        EXPECT_TRUE(one.field().isNull());
        EXPECT_FALSE(one.data.modified());
        // The pending record must still exist after a refusal, since it is dereferenced here; only
        // its list of assigned fields has to be empty.
        EXPECT_TRUE(one.data.pending()->assigned.empty());
    } else {
        one.field().setValue(tf::Variant(std::string(c.input)));
        // The display text goes through the locale a second time, so a row checks reading and
        // formatting together: under DE "1.234,5" is read as 1234.5 and shown as "1234,5", with
        // the grouping gone.
        EXPECT_EQ(fieldtest::shown(one.field()), c.shown);
        // Holds for texts that leave the field empty or null too: an empty text given to a Memo
        // shows as null and still counts as a change.
        EXPECT_TRUE(one.data.modified());
    }
}

// Shared by text that cannot be read and by numbers too large for the reading itself, such as
// 2147483648 for an Integer. A number that fits 32 bits but not the field, such as 70000 for a
// Smallint, gets the message with the allowed range instead.
constexpr const char* kInvalid = "Invalid value for field 'ab'";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, VariantAssignment, testing::Values(
    VariantCase{EN, Kind::String, "hello world", "hello", nullptr},
    VariantCase{EN, Kind::String, "", "", nullptr},
    // Five bytes would end inside "ü": the cut keeps whole characters.
    VariantCase{EN, Kind::String, "\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4\xC3\xB6", nullptr},
    VariantCase{EN, Kind::WideString, "資料表1abc", "資料表1a", nullptr},
    VariantCase{EN, Kind::WideString, "", "", nullptr},
    VariantCase{EN, Kind::Memo, "", kNull, nullptr},
    VariantCase{EN, Kind::Memo, "a long text that no size cuts", "a long text that no size cuts", nullptr},

    VariantCase{EN, Kind::Integer, "123", "123", nullptr},
    VariantCase{EN, Kind::Integer, " -17 ", "-17", nullptr},
    VariantCase{EN, Kind::Integer, "1,234", "1234", nullptr},
    VariantCase{DE, Kind::Integer, "1.234", "1234", nullptr},
    VariantCase{EN, Kind::Integer, "2.5", "2", nullptr},
    VariantCase{EN, Kind::Integer, "3.5", "4", nullptr},
    VariantCase{DE, Kind::Integer, "2,51", "3", nullptr},
    VariantCase{EN, Kind::Integer, "(5)", "-5", nullptr},
    VariantCase{EN, Kind::Integer, "$12", "12", nullptr},
    VariantCase{EN, Kind::Integer, "&HFF", "255", nullptr},
    VariantCase{EN, Kind::Integer, "1e3", "1000", nullptr},
    VariantCase{EN, Kind::Integer, "2147483647", "2147483647", nullptr},
    VariantCase{EN, Kind::Integer, "2147483648", nullptr, kInvalid},
    VariantCase{EN, Kind::Integer, "abc", nullptr, kInvalid},
    VariantCase{EN, Kind::Integer, "", nullptr, kInvalid},
    VariantCase{EN, Kind::Integer, "12abc", nullptr, kInvalid},
    VariantCase{EN, Kind::Integer, "1,23", nullptr, kInvalid},
    VariantCase{DE, Kind::Integer, "1.5", nullptr, kInvalid},
    VariantCase{EN, Kind::Smallint, "70000", nullptr,
                "70000 is not a valid value for field 'ab'. The allowed range is -32768 to 32767"},
    VariantCase{EN, Kind::Smallint, "-32769", nullptr,
                "-32769 is not a valid value for field 'ab'. The allowed range is -32768 to 32767"},
    VariantCase{EN, Kind::Smallint, "-32768", "-32768", nullptr},
    VariantCase{DE, Kind::Smallint, "70.000", nullptr,
                "70000 is not a valid value for field 'ab'. The allowed range is -32768 to 32767"},
    VariantCase{EN, Kind::Word, "-1", nullptr,
                "-1 is not a valid value for field 'ab'. The allowed range is 0 to 65535"},
    VariantCase{EN, Kind::Word, "65535", "65535", nullptr},
    VariantCase{EN, Kind::AutoInc, "42", "42", nullptr},
    VariantCase{EN, Kind::Largeint, "5", nullptr, "Cannot access field 'ab' as type Variant"},
    VariantCase{EN, Kind::Largeint, "", nullptr, "Cannot access field 'ab' as type Variant"},

    VariantCase{EN, Kind::Float, "1.5", "1.5", nullptr},
    VariantCase{DE, Kind::Float, "1,5", "1,5", nullptr},
    VariantCase{EN, Kind::Float, "1,234.5", "1234.5", nullptr},
    VariantCase{DE, Kind::Float, "1.234,5", "1234,5", nullptr},
    VariantCase{EN, Kind::Float, "-2.5E-3", "-0.0025", nullptr},
    VariantCase{EN, Kind::Float, "0.1", "0.1", nullptr},
    VariantCase{EN, Kind::Float, "1e20", "1E20", nullptr},
    VariantCase{DE, Kind::Float, "1.5", nullptr, kInvalid},
    VariantCase{EN, Kind::Float, "1,5", nullptr, kInvalid},
    VariantCase{EN, Kind::Float, "", nullptr, kInvalid},
    VariantCase{EN, Kind::Float, "1e400", nullptr, kInvalid},
    VariantCase{EN, Kind::Float, "nan", nullptr, kInvalid},
    VariantCase{EN, Kind::Currency, "1234.5", "$1,234.50", nullptr},
    VariantCase{DE, Kind::Currency, "1234,5", "1.234,50 \xE2\x82\xAC", nullptr},

    VariantCase{EN, Kind::BCD, "12.34567", "12.3457", nullptr},
    VariantCase{EN, Kind::BCD, "0.00005", "0", nullptr},
    VariantCase{EN, Kind::BCD, "0.00015", "0.0002", nullptr},
    VariantCase{EN, Kind::BCD, "922337203685477.5807", "922337203685477.5807", nullptr},
    VariantCase{EN, Kind::BCD, "-922337203685477.5808", "-922337203685477.5808", nullptr},
    VariantCase{EN, Kind::BCD, "922337203685477.5808", nullptr, kInvalid},
    VariantCase{DE, Kind::BCD, "1.234,5678", "1234,5678", nullptr},
    VariantCase{DE, Kind::BCD, "", nullptr, kInvalid},

    VariantCase{EN, Kind::Boolean, "True", "True", nullptr},
    VariantCase{EN, Kind::Boolean, "fALSE", "False", nullptr},
    VariantCase{EN, Kind::Boolean, "0", "False", nullptr},
    VariantCase{EN, Kind::Boolean, "-1", "True", nullptr},
    VariantCase{DE, Kind::Boolean, "0,5", "True", nullptr},
    VariantCase{EN, Kind::Boolean, "t", nullptr, kInvalid},
    VariantCase{EN, Kind::Boolean, "yes", nullptr, kInvalid},
    VariantCase{EN, Kind::Boolean, "", nullptr, kInvalid},

    VariantCase{EN, Kind::DateTime, "3/15/2024 2:30 PM", "03/15/2024 02:30:00 PM", nullptr},
    VariantCase{EN, Kind::DateTime, "March 15, 2024 14:30:05", "03/15/2024 02:30:05 PM", nullptr},
    VariantCase{EN, Kind::DateTime, "2024-03-15T14:30:00", "03/15/2024 02:30:00 PM", nullptr},
    VariantCase{EN, Kind::DateTime, "13/1/2024", "01/13/2024", nullptr},
    VariantCase{EN, Kind::DateTime, "14:30", "12/30/1899 02:30:00 PM", nullptr},
    VariantCase{DE, Kind::DateTime, "15.3.2024 14:30", "15.03.2024 14:30:00", nullptr},
    VariantCase{DE, Kind::DateTime, "15. M\xC3\xA4rz 2024", "15.03.2024", nullptr},
    VariantCase{DE, Kind::DateTime, "3/4/24", "03.04.2024", nullptr},
    VariantCase{ZH, Kind::DateTime, "2024年03月15日 下午 02時30分00秒", "2024年03月15日 14時30分00秒", nullptr},
    // Not a date: the second try reads a count of days.
    VariantCase{EN, Kind::DateTime, "45000.5", "03/15/2023 12:00:00 PM", nullptr},
    VariantCase{DE, Kind::DateTime, "45000,25", "15.03.2023 06:00:00", nullptr},
    VariantCase{EN, Kind::DateTime, "2/30/2024", nullptr, kInvalid},
    VariantCase{EN, Kind::DateTime, "abc", nullptr, kInvalid},
    VariantCase{EN, Kind::DateTime, "", nullptr, kInvalid},
    VariantCase{EN, Kind::DateTime, "3 PM", "12/30/1899 03:00:00 PM", nullptr},
    VariantCase{EN, Kind::DateTime, "13 PM", nullptr, kInvalid},
    VariantCase{EN, Kind::Date, "3/15/2024 2:30 PM", "03/15/2024", nullptr},
    VariantCase{EN, Kind::Time, "3/15/2024 2:30 PM", "02:30:00 PM", nullptr},
    VariantCase{DE, Kind::Time, "14:30:15", "14:30:15", nullptr},

    VariantCase{EN, Kind::Bytes, "abcdef", "(BLOB)", nullptr},
    VariantCase{EN, Kind::Guid, "{6f9619ff-8b86-d011-b42d-00c04fc964ff}", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", nullptr},
    VariantCase{EN, Kind::Guid, "6F9619FF", nullptr, kInvalid},
    VariantCase{EN, Kind::Variant, "anything", "anything", nullptr}));
// clang-format on

// Values that are not text reach the classes by coercion.
TEST(VariantCoercion, CoercesValuesThatAreNotText) {
    fieldtest::LocaleSwitch locale(EN);
    {
        fieldtest::OneField one(Kind::Integer);
        // A half goes to the even neighbour, as it does for text: 2.5 gives 2, while "3.5" in the
        // table gives 4.
        one.field().setValue(tf::Variant(2.5));
        EXPECT_EQ(one.field().value(), tf::Variant(std::int32_t{2}));
        one.field().setValue(tf::Variant(true));
        // True becomes -1, the automation convention of all bits set, and not the 1 that a C++
        // conversion would give.
        EXPECT_EQ(one.field().value(), tf::Variant(std::int32_t{-1}));
        // 2^40 is far above 2147483647. Its low 32 bits are all zero, so a plain narrowing would
        // quietly store 0; the field has to throw instead. The int64_t operand is needed for the
        // shift itself to be valid.
        EXPECT_THROW(one.field().setValue(tf::Variant(std::int64_t{1} << 40)), tf::EDatabaseError);
        EXPECT_THROW(one.field().setValue(tf::Variant(tf::Bytes{1, 2})), tf::EDatabaseError);
    }
    {
        fieldtest::OneField one(Kind::BCD);
        one.field().setValue(tf::Variant(0.1));
        // Currency counts ten-thousandths, so 0.1 is held as 0.1 * 10000 = 1000.
        EXPECT_EQ(one.field().value(), tf::Variant(tf::Currency{1000}));
    }
    {
        fieldtest::OneField one(Kind::String);
        one.field().setValue(tf::Variant(12.5));
        // Four characters, within the five this field keeps, so nothing is cut here.
        EXPECT_EQ(one.field().value(), tf::Variant(std::string("12.5")));
    }
    {
        fieldtest::OneField one(Kind::Largeint);
        // The class refuses the assignment whatever the value: 5 would fit, and is turned down
        // just as the text "5" is in the table.
        EXPECT_THROW(one.field().setValue(tf::Variant(std::int64_t{5})), tf::EDatabaseError);
        // Null is the exception and must be taken without a throw, which would end the test as a
        // failure.
        one.field().setValue(tf::Variant::null());
        EXPECT_TRUE(one.field().isNull());
    }
}

// The value held is exact: a fixed-point value keeps every digit, a wide text is UTF-16.
TEST(VariantCoercion, HoldsValuesOfTheFieldsKind) {
    fieldtest::LocaleSwitch locale(DE);
    fieldtest::OneField bcd(Kind::BCD);
    bcd.field().setValue(tf::Variant(std::string("-922.337.203.685.477,5807")));
    // 922337203685477.5807 * 10000 is 9223372036854775807, the largest 64-bit value, here negated.
    // A double has only about 16 significant digits and would round it to ...808, so this equality
    // fails if the text passes through one on its way.
    EXPECT_EQ(bcd.field().value(), tf::Variant(tf::Currency{-9223372036854775807}));

    fieldtest::OneField wide(Kind::WideString);
    wide.field().setValue(
        tf::Variant(std::string("ä\xF0\x9F\x98\x80xyz")));  // ä, an emoji (two units), x, y, z
    // The size counts UTF-16 units: one for ä, two for the emoji, then x and y make five, and z is
    // dropped.
    EXPECT_EQ(wide.field().value(), tf::Variant(std::u16string(u"ä\U0001F600xy")));

    // The cut never leaves half of a surrogate pair.
    fieldtest::OneField cut(Kind::WideString);
    cut.field().setValue(tf::Variant(std::string("abcd\xF0\x9F\x98\x80")));
    // Four letters leave room for one unit and the emoji needs two, so the whole character goes
    // and the text ends up one unit shorter than the limit.
    EXPECT_EQ(cut.field().value(), tf::Variant(std::u16string(u"abcd")));

    fieldtest::OneField date(Kind::DateTime);
    date.field().setValue(tf::Variant(std::string("1.1.1900 06:00")));
    // Days are counted from 30 December 1899, so 1 January 1900 is day 2, and 06:00 adds a
    // quarter. 2.25 has an exact binary form, which lets the test compare for equality without a
    // tolerance.
    EXPECT_EQ(date.field().value(), tf::Variant(tf::DateTime{2.25}));
}

}  // namespace
