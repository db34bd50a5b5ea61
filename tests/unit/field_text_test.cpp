// Assignment from text, as the grid's cell editor does it: what each field class takes, clears
// or refuses, and that every field's editor text reads back as the same value.
#include <gtest/gtest.h>

#include "field_fixture.h"
#include "platform/system/date_time.h"
#include "platform/system/exception.h"

namespace {

using fieldtest::Kind;
using fieldtest::kNull;

constexpr const char* EN = "en_US.UTF-8";
constexpr const char* DE = "de_DE.UTF-8";
constexpr const char* ZH = "zh_TW.UTF-8";
constexpr const char* C = "C";

// In the table, the date and time classes refuse with EConvertError, whose message has no field
// name; the other classes use EDatabaseError and name the field.
enum class Refusal { None, Database, Convert };

struct TextCase {
    const char* locale;
    Kind kind;
    const char* input;
    const char* shown;  // display text afterwards, or the message of the refusal
    // Defaults to None, so a row for an accepted text leaves it out.
    Refusal refusal = Refusal::None;
};

std::ostream& operator<<(std::ostream& os, const TextCase& c) {
    return os << c.locale << " kind " << static_cast<int>(c.kind) << " '" << c.input << "'";
}

class TextAssignment : public testing::TestWithParam<TextCase> {};

// The field starts out null and unmodified, and after a refusal it must still be both. An accepted
// text must give the expected display text and mark the dataset as modified.
TEST_P(TextAssignment, TakesClearsOrRefusesTheText) {
    const TextCase& c = GetParam();
    // Comes before the field is used, because parsing, display text and separators all follow the
    // locale.
    fieldtest::LocaleSwitch locale(c.locale);
    ASSERT_TRUE(locale.ok()) << "locale missing: " << c.locale;
    fieldtest::OneField one(c.kind);
    switch (c.refusal) {
        case Refusal::None:
            one.field().setText(c.input);
            EXPECT_EQ(fieldtest::shown(one.field()), c.shown);
            EXPECT_TRUE(one.data.modified());
            // Leaves before the closing checks, which hold for refused texts only.
            return;
        case Refusal::Database:
            try {
                one.field().setText(c.input);
                // FAIL() records the failure and returns from the test; it throws nothing that the
                // catch below could take. An exception of another type passes the catch, and
                // GoogleTest reports it as a failure.
                FAIL() << "taken as " << fieldtest::shown(one.field());
            } catch (const tf::EDatabaseError& e) {
                EXPECT_EQ(e.message(), c.shown);
            }
            break;
        case Refusal::Convert:
            try {
                one.field().setText(c.input);
                FAIL() << "taken as " << fieldtest::shown(one.field());
            } catch (const tf::EConvertError& e) {
                EXPECT_EQ(e.message(), c.shown);
            }
            break;
    }
    EXPECT_TRUE(one.field().isNull());
    EXPECT_FALSE(one.data.modified());
}

// Short names for the table below. An empty text clears every class in it but String and
// WideString, which keep it as an empty string. 70000 fits 32 bits and is refused by the range of
// Smallint, while 2147483648 does not fit, so Integer calls the text itself invalid. Boolean takes
// a beginning of true or false in either case: "tr" is True, "truex" is refused.
constexpr auto DB = Refusal::Database;
constexpr auto CV = Refusal::Convert;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, TextAssignment, testing::Values(
    TextCase{EN, Kind::String, "hello world", "hello"},
    TextCase{EN, Kind::String, "", ""},
    TextCase{EN, Kind::WideString, "", ""},
    TextCase{EN, Kind::WideString, "abcdefgh", "abcde"},

    TextCase{EN, Kind::Integer, "12", "12"},
    TextCase{EN, Kind::Integer, "-12", "-12"},
    TextCase{EN, Kind::Integer, "", kNull},
    TextCase{EN, Kind::Integer, "abc", "'abc' is not a valid integer value for field 'ab'", DB},
    TextCase{EN, Kind::Integer, "1,234", "'1,234' is not a valid integer value for field 'ab'", DB},
    TextCase{EN, Kind::Integer, "2.5", "'2.5' is not a valid integer value for field 'ab'", DB},
    TextCase{EN, Kind::Integer, "2147483648", "'2147483648' is not a valid integer value for field 'ab'", DB},
    TextCase{EN, Kind::Smallint, "70000",
             "70000 is not a valid value for field 'ab'. The allowed range is -32768 to 32767", DB},
    TextCase{EN, Kind::Word, "70000",
             "70000 is not a valid value for field 'ab'. The allowed range is 0 to 65535", DB},
    TextCase{EN, Kind::AutoInc, "-2147483648", "-2147483648"},
    TextCase{EN, Kind::Largeint, "9223372036854775807", "9223372036854775807"},
    TextCase{EN, Kind::Largeint, "-9223372036854775808", "-9223372036854775808"},
    TextCase{EN, Kind::Largeint, "", kNull},
    TextCase{EN, Kind::Largeint, "9223372036854775808",
             "'9223372036854775808' is not a valid integer value for field 'ab'", DB},

    TextCase{EN, Kind::Float, "1.5", "1.5"},
    TextCase{DE, Kind::Float, "1,5", "1,5"},
    TextCase{DE, Kind::Float, "-1,5E3", "-1500"},
    TextCase{EN, Kind::Float, "", kNull},
    TextCase{DE, Kind::Float, "1.5", "'1.5' is not a valid floating point value for field 'ab'", DB},
    TextCase{EN, Kind::Float, "1,234.5", "'1,234.5' is not a valid floating point value for field 'ab'", DB},
    TextCase{EN, Kind::Currency, "-3.25", "-$3.25"},
    TextCase{EN, Kind::BCD, "12.34567", "12.3457"},
    TextCase{DE, Kind::BCD, "0,0001", "0,0001"},
    TextCase{EN, Kind::BCD, "", kNull},
    TextCase{EN, Kind::BCD, "abc", "'abc' is not a valid floating point value for field 'ab'", DB},

    TextCase{EN, Kind::Boolean, "t", "True"},
    TextCase{EN, Kind::Boolean, "tr", "True"},
    TextCase{EN, Kind::Boolean, "TRUE", "True"},
    TextCase{EN, Kind::Boolean, "f", "False"},
    TextCase{EN, Kind::Boolean, "fALSE", "False"},
    TextCase{EN, Kind::Boolean, "", kNull},
    TextCase{EN, Kind::Boolean, "yes", "'yes' is not a valid boolean value for field 'ab'", DB},
    TextCase{EN, Kind::Boolean, "truex", "'truex' is not a valid boolean value for field 'ab'", DB},
    TextCase{EN, Kind::Boolean, "1", "'1' is not a valid boolean value for field 'ab'", DB},

    TextCase{EN, Kind::DateTime, "03/15/2024 02:30:00 PM", "03/15/2024 02:30:00 PM"},
    TextCase{EN, Kind::DateTime, "3/15/2024 14:30", "03/15/2024 02:30:00 PM"},
    TextCase{EN, Kind::DateTime, "2024-03-15", "03/15/2024"},
    TextCase{EN, Kind::DateTime, "12:00 AM", "12/30/1899"},
    TextCase{DE, Kind::DateTime, "15.03.2024 14:30:00", "15.03.2024 14:30:00"},
    TextCase{ZH, Kind::DateTime, "2024年3月15日", "2024年03月15日"},
    TextCase{C, Kind::DateTime, "03/15/2024 14:30:00", "03/15/2024 14:30:00"},
    TextCase{EN, Kind::DateTime, "", kNull},
    TextCase{EN, Kind::DateTime, "15.03.2024", "'15.03.2024' is not a valid date and time", CV},
    TextCase{DE, Kind::DateTime, "03/15/2024", "'03/15/2024' is not a valid date and time", CV},
    TextCase{DE, Kind::DateTime, "31.04.2024", "'31.04.2024' is not a valid date and time", CV},
    TextCase{DE, Kind::DateTime, "March 15, 2024", "'March 15, 2024' is not a valid date and time", CV},
    TextCase{DE, Kind::Date, "15.03.2024", "15.03.2024"},
    TextCase{DE, Kind::Date, "15.03.2024 14:30", "'15.03.2024 14:30' is not a valid date", CV},
    TextCase{DE, Kind::Date, "", kNull},
    TextCase{DE, Kind::Time, "14:30", "14:30:00"},
    TextCase{EN, Kind::Time, "2:30:15 pm", "02:30:15 PM"},
    TextCase{DE, Kind::Time, "25:00", "'25:00' is not a valid time", CV},
    TextCase{DE, Kind::Time, "15.03.2024", "'15.03.2024' is not a valid time", CV},

    TextCase{EN, Kind::Memo, "", kNull},
    TextCase{EN, Kind::Guid, "x", "Invalid value for field 'ab'", DB},
    TextCase{EN, Kind::Bytes, "", kNull}));
// clang-format on

// What the cell editor starts from reads back as the value it shows, in every locale.
struct RoundTripCase {
    Kind kind;
    tf::Variant value;
};

// An invalid date would leave the dereferenced result of encode empty, so the parts must be valid
// ones.
tf::Variant at(const tf::dt::Parts& parts) {
    return tf::Variant(*tf::dt::encode(parts));
}

// The parameter is a tuple because Combine pairs every locale with every value, so a new value is
// tested under all four locales.
class EditTextRoundTrip : public testing::TestWithParam<std::tuple<const char*, RoundTripCase>> {};

// Two fields are needed: giving a field its own editor text assigns nothing, so one field alone
// would pass without converting anything. The comparison is with the value the first field holds,
// not with the case's value, as the field may have converted it on assignment. For a null, the
// text has to clear the second field.
TEST_P(EditTextRoundTrip, EditorTextReadsBackAsTheSameValue) {
    const auto& [name, c] = GetParam();
    fieldtest::LocaleSwitch locale(name);
    ASSERT_TRUE(locale.ok()) << "locale missing: " << name;
    fieldtest::OneField one(c.kind);
    one.field().setValue(c.value);
    const std::string text = one.field().editText();
    // Typed into another record, where the field holds nothing yet, the text is converted.
    fieldtest::OneField other(c.kind);
    other.field().setText(text);
    EXPECT_EQ(other.field().value(), one.field().value()) << "editor text '" << text << "'";
}

// The floats go to the limits of double: the largest finite value, the smallest positive one, and
// sums and quotients such as 0.1 + 0.2 that need 17 digits. The dates lie on both sides of 30
// December 1899, the day that a time alone stands on.
INSTANTIATE_TEST_SUITE_P(
    Values, EditTextRoundTrip,
    testing::Combine(
        testing::Values(EN, DE, ZH, C),
        testing::Values(RoundTripCase{Kind::Integer, tf::Variant(std::int32_t{-2147483647 - 1})},
                        RoundTripCase{Kind::Largeint, tf::Variant::null()},
                        RoundTripCase{Kind::Float, tf::Variant(-1234.5678)},
                        RoundTripCase{Kind::Float, tf::Variant(1e-7)},
                        RoundTripCase{Kind::Float, tf::Variant(0.1)},
                        RoundTripCase{Kind::Float, tf::Variant(-1.5e300)},
                        RoundTripCase{Kind::Float, tf::Variant(0.1 + 0.2)},
                        RoundTripCase{Kind::Float, tf::Variant(1.0 / 3.0)},
                        RoundTripCase{Kind::Float, tf::Variant(-123456789012345678.0)},
                        RoundTripCase{Kind::Float, tf::Variant(1.7976931348623157e308)},
                        RoundTripCase{Kind::Float, tf::Variant(4.9406564584124654e-324)},
                        RoundTripCase{Kind::Currency, tf::Variant(2.675 * 3)},
                        RoundTripCase{Kind::Currency, tf::Variant(1234567.25)},
                        RoundTripCase{Kind::BCD, tf::Variant(tf::Currency{-9223372036854775807})},
                        RoundTripCase{Kind::Boolean, tf::Variant(false)},
                        RoundTripCase{Kind::DateTime, at({2024, 3, 15, 14, 30, 5, 0})},
                        RoundTripCase{Kind::DateTime, at({1800, 1, 2, 18, 0, 0, 0})},
                        RoundTripCase{Kind::DateTime, at({25, 12, 31, 0, 0, 1, 0})},
                        RoundTripCase{Kind::DateTime, at({2024, 3, 15, 14, 30, 5, 7})},
                        RoundTripCase{Kind::DateTime, at({1800, 1, 2, 0, 0, 0, 999})},
                        RoundTripCase{Kind::Time, at({1899, 12, 30, 23, 59, 59, 250})},
                        RoundTripCase{Kind::Date, at({9999, 12, 31, 0, 0, 0, 0})},
                        RoundTripCase{Kind::Time, at({1899, 12, 30, 23, 59, 59, 0})},
                        RoundTripCase{Kind::WideString, tf::Variant(std::u16string(u"ab c"))})));

// The grid shows 15 significant digits and no milliseconds; its cell editor starts from every
// digit and millisecond that the value holds.
TEST(EditText, IsExactWhereTheShownTextRounds) {
    struct Case {
        const char* locale;
        Kind kind;
        tf::Variant value;
        // What displayText gives: 0.1 + 0.2 rounds to 0.3, and a Currency carries its symbol and
        // two decimals.
        const char* shown;
        // What editText gives: 0.30000000000000004 for the same sum, and for a Currency the bare
        // number without a symbol. Milliseconds appear only when they are not zero, written after
        // the seconds and before PM or the Chinese sign for seconds.
        const char* edited;
    };
    // One double can have several 17-digit spellings. Near 0.000123 neighbouring doubles lie about
    // 2.7E-20 apart while the last digit is worth 1E-20, so the literal ending in 568 is edited as
    // 567. Negative zero loses its sign in both texts.
    const Case cases[] = {
        {EN, Kind::Float, tf::Variant(0.1 + 0.2), "0.3", "0.30000000000000004"},
        {DE, Kind::Float, tf::Variant(0.1 + 0.2), "0,3", "0,30000000000000004"},
        {DE, Kind::Float, tf::Variant(1.5), "1,5", "1,5"},
        {EN, Kind::Float, tf::Variant(100.0), "100", "100"},
        {EN, Kind::Float, tf::Variant(1e-5), "1E-5", "1E-5"},
        {EN, Kind::Float, tf::Variant(0.00012345678901234568), "0.000123456789012346",
         "0.00012345678901234567"},
        {DE, Kind::Float, tf::Variant(-123456789012345678.0), "-1,23456789012346E17",
         "-1,2345678901234568E17"},
        {EN, Kind::Float, tf::Variant(-0.0), "0", "0"},
        {DE, Kind::Currency, tf::Variant(0.1 + 0.2), "0,30 €", "0,30000000000000004"},
        {EN, Kind::DateTime, at({2024, 3, 15, 14, 30, 5, 7}), "03/15/2024 02:30:05 PM",
         "03/15/2024 02:30:05.007 PM"},
        {DE, Kind::DateTime, at({2024, 3, 15, 14, 30, 5, 250}), "15.03.2024 14:30:05",
         "15.03.2024 14:30:05.250"},
        {DE, Kind::DateTime, at({2024, 3, 15, 14, 30, 5, 0}), "15.03.2024 14:30:05",
         "15.03.2024 14:30:05"},
        {ZH, Kind::Time, at({1899, 12, 30, 9, 8, 7, 600}), "09時08分07秒", "09時08分07.600秒"},
        {DE, Kind::Date, at({2024, 3, 15, 0, 0, 0, 0}), "15.03.2024", "15.03.2024"},
    };
    for (const Case& c : cases) {
        fieldtest::LocaleSwitch locale(c.locale);
        ASSERT_TRUE(locale.ok()) << "locale missing: " << c.locale;
        fieldtest::OneField one(c.kind);
        one.field().setValue(c.value);
        // Each check prints the other expected text on failure, which tells the rows of one locale
        // apart.
        EXPECT_EQ(one.field().displayText(), c.shown) << c.locale << " " << c.edited;
        EXPECT_EQ(one.field().editText(), c.edited) << c.locale << " " << c.shown;
    }
}

// A cell left as it was assigns nothing, so nothing is written back: not even where no text can
// express the value, nor where this class would store it in another form.
TEST(EditText, UnchangedTextAssignsNothing) {
    struct Case {
        Kind kind;
        // The raw cell as the database holds it, so it can be a value that the field class would
        // not produce itself, such as "12x" under an Integer.
        tf::DbValue stored;
    };
    const Case cases[] = {
        {Kind::Float, tf::DbValue::ofReal(0.1 + 0.2)},
        {Kind::Float, tf::DbValue::ofText("abc")},                  // another program wrote text
        {Kind::DateTime, tf::DbValue::ofReal(2460385.1234567891)},  // finer than a millisecond
        {Kind::Time, tf::DbValue::ofText("12:00:00.1239")},
        {Kind::Integer, tf::DbValue::ofText("12x")},
    };
    for (const char* name : {EN, DE}) {
        fieldtest::LocaleSwitch locale(name);
        ASSERT_TRUE(locale.ok()) << "locale missing: " << name;
        for (const Case& c : cases) {
            // The row is filled directly and before open(), because assigning through the field
            // would convert or refuse some of these values.
            fieldtest::MemoryDataSet data;
            data.addColumn(fieldtest::makeField(c.kind), "ab");
            data.rows.push_back({c.stored});
            data.open();
            tf::TField& field = data.field(0);
            // A copy taken before the assignment, to compare with afterwards.
            const tf::Variant before = field.value();
            data.edit();
            // The field has to notice that the text is the one it started from before it tries to
            // convert it. Otherwise "12x" would be refused as an integer, and 0.1239 seconds would
            // lose its last digit when stored as milliseconds.
            field.setText(field.editText());
            EXPECT_FALSE(data.modified()) << name << " '" << field.editText() << "'";
            EXPECT_EQ(field.value(), before) << name << " '" << field.editText() << "'";
            data.post();
            // post() with nothing assigned has to leave the cell in its stored form, so a text
            // stays a text even under a Float.
            EXPECT_EQ(data.rows[0][0], c.stored) << name << " '" << field.editText() << "'";
        }
    }
}

}  // namespace

namespace {

// The characters the cell editor lets through: digits and signs for whole numbers, and the
// user's decimal separator and an exponent for the others; any character for the rest.
TEST(ValidChars, FollowTheKindAndTheUsersDecimalSeparator) {
    struct Case {
        const char* locale;
        Kind kind;
        // Both lists are read up to their terminating zero, so an empty one checks nothing. String
        // and DateTime have no dropped characters because they let any character through.
        const char32_t* taken;
        const char32_t* dropped;
    };
    // The two locales mirror each other for Float: English takes the dot and drops the comma,
    // German the reverse. Whole numbers drop both, and the exponent letter as well.
    const Case cases[] = {
        {EN, Kind::Integer, U"0123456789+-", U"a. ,eE$"},
        {EN, Kind::Largeint, U"09-", U".e"},
        {EN, Kind::Float, U"0123456789+-.eE", U", a$"},
        {DE, Kind::Float, U"09,eE-", U". a"},
        {DE, Kind::BCD, U"5,", U"."},
        {DE, Kind::String, U"a .,\u00E4\u8CC7", U""},
        {DE, Kind::DateTime, U"1.: aP", U""},
    };
    for (const Case& c : cases) {
        fieldtest::LocaleSwitch locale(c.locale);
        ASSERT_TRUE(locale.ok());
        // The field belongs to no dataset here, as the answer depends on its kind and the locale
        // alone. The locale is switched before the field is made.
        auto field = fieldtest::makeField(c.kind);
        // Goes by whole code points, so a character beyond ASCII such as U+8CC7 is a single step.
        // A failure prints the code point in hex, which also identifies a space.
        for (const char32_t* p = c.taken; *p; ++p)
            EXPECT_TRUE(field->isValidChar(*p)) << c.locale << " kind " << static_cast<int>(c.kind)
                                                << " U+" << std::hex << static_cast<unsigned>(*p);
        for (const char32_t* p = c.dropped; *p; ++p)
            EXPECT_FALSE(field->isValidChar(*p)) << c.locale << " kind " << static_cast<int>(c.kind)
                                                 << " U+" << std::hex << static_cast<unsigned>(*p);
    }
}

}  // namespace
