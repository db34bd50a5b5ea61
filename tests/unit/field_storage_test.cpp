// What each field class writes to the database file and reads back from it: every value read
// back equals the value written, to the last digit; and values that other programs left in the
// file in another form are read as well as they can be, never crashing.
#include <cmath>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "field_fixture.h"
#include "platform/ado/sqlite/handle.h"
#include "platform/system/date_time.h"
#include "support/temp_dir.h"

namespace {

using fieldtest::Kind;
using tf::Variant;

// The parts are year, month, day, hour, minute, second and millisecond. The result of encode is
// dereferenced unchecked, so they must form a valid date and time.
tf::Variant at(const tf::dt::Parts& parts) {
    return tf::Variant(*tf::dt::encode(parts));
}

// "typeof:value" of a column as the file holds it; a REAL with 16 significant digits, enough to
// show every digit of the values written here.
std::string rawExpression(const std::string& column) {
    // The column name is pasted in as it is, so it must be a plain identifier. The ! flag of
    // SQLite's printf keeps a decimal point, so -2.0 prints as -2.0 and not as -2. Everything but
    // a REAL goes through quote(), which doubles inner quotes and writes a BLOB in hex: a'b gives
    // text:'a''b'.
    return "typeof(" + column + ") || ':' || CASE typeof(" + column +
           ") WHEN 'real' THEN printf('%!.16g', " + column + ") ELSE quote(" + column + ") END";
}

// ---- Each class through a real file, column by column

struct StorageCase {
    Kind kind;
    // SQLite derives the affinity from this text. DOUBLE gives REAL, so -2.0 stays a real, while
    // NUMBER gives NUMERIC, which turns 4.0 into the integer 4. An empty string declares no type,
    // and the value is kept as it was bound.
    const char* declared;  // the column's declared type, which gives its affinity
    tf::Variant value;     // as the field holds it
    const char* stored;    // "typeof:quote" of what lands in the file
};

// GoogleTest prints the parameter with this operator when a case fails.
std::ostream& operator<<(std::ostream& os, const StorageCase& c) {
    return os << "kind " << static_cast<int>(c.kind) << " in " << c.declared << " -> " << c.stored;
}

class StorageRoundTrip : public testing::TestWithParam<StorageCase> {
protected:
    // Writes one value as the field gives it, then reads it back as SQLite returns it.
    tf::DbValue throughFile(const tf::DbValue& written, std::string& stored) {
        // The table has to exist before openExisting and the INSERT. Its one column takes the
        // declared type of the case, so the affinity under test acts on the bound value.
        tf::test::execSql(path_, std::string("CREATE TABLE t (c ") + GetParam().declared + ")");
        auto db = tf::ado::sqlite::openExisting(path_);
        auto insert = tf::ado::sqlite::prepare(db.get(), "INSERT INTO t VALUES (?)");
        tf::ado::sqlite::bind(insert.get(), 1, written.view());
        // There is no open transaction, so SQLite commits the row when this step completes. That
        // is why queryText, which goes to the file by its path, finds it on the next line.
        tf::ado::sqlite::step(insert.get());
        stored = tf::test::queryText(path_, "SELECT " + rawExpression("c") + " FROM t");
        auto select = tf::ado::sqlite::prepare(db.get(), "SELECT c FROM t");
        // The step moves to the row, and only then is there a column to read. Columns of a result
        // count from 0, parameters of a statement from 1.
        tf::ado::sqlite::step(select.get());
        return tf::ado::sqlite::columnValue(select.get(), 0);
    }

    // Declared before path_, whose initializer uses it. A fixture is built anew for each case, so
    // CREATE TABLE never meets a table left by another one.
    tf::test::TempDir dir_;
    std::string path_ = dir_.file("t.mdb");
};

// Both ends are checked because a wrong form in the file could still read back well. For example,
// BCD with Currency{125000} means 12.5, as the scaled number holds four decimals. It must land as
// real:12.5 and come back as Currency{125000}.
TEST_P(StorageRoundTrip, ReadsBackTheValueWritten) {
    const StorageCase& c = GetParam();
    auto field = fieldtest::makeField(c.kind);
    std::string stored;
    tf::DbValue back = throughFile(field->toStorage(c.value), stored);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(field->fromStorage(back.view()), c.value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Classes, StorageRoundTrip, testing::Values(
    StorageCase{Kind::String, "TEXT(5)", Variant(std::string("a'b")), "text:'a''b'"},
    StorageCase{Kind::String, "TEXT(5)", Variant(std::string("")), "text:''"},
    StorageCase{Kind::WideString, "NVARCHAR(10)", Variant(std::u16string(u"資料\U0001F600")), "text:'資料\xF0\x9F\x98\x80'"},
    StorageCase{Kind::WideString, "TEXT", Variant(std::u16string(u"12")), "text:'12'"},
    StorageCase{Kind::Memo, "MEMO", Variant(std::string("line 1\nline 2")), "text:'line 1\nline 2'"},
    StorageCase{Kind::Smallint, "SMALLINT", Variant(std::int32_t{-32768}), "integer:-32768"},
    StorageCase{Kind::Integer, "LONG", Variant(std::int32_t{2147483647}), "integer:2147483647"},
    StorageCase{Kind::Word, "BYTE", Variant(std::int32_t{65535}), "integer:65535"},
    StorageCase{Kind::AutoInc, "COUNTER", Variant(std::int32_t{17}), "integer:17"},
    StorageCase{Kind::Largeint, "BIGINT", Variant(std::int64_t{-9223372036854775807 - 1}), "integer:-9223372036854775808"},
    StorageCase{Kind::Float, "DOUBLE", Variant(0.1), "real:0.1"},
    StorageCase{Kind::Float, "DOUBLE", Variant(-2.0), "real:-2.0"},
    StorageCase{Kind::Float, "NUMBER", Variant(1e300), "real:1.0e+300"},
    StorageCase{Kind::Float, "NUMBER", Variant(4.0), "integer:4"},
    StorageCase{Kind::Currency, "CURRENCY", Variant(1234.5), "real:1234.5"},
    StorageCase{Kind::BCD, "CURRENCY", Variant(tf::Currency{1000000}), "integer:100"},
    StorageCase{Kind::BCD, "CURRENCY", Variant(tf::Currency{125000}), "real:12.5"},
    StorageCase{Kind::BCD, "DECIMAL(19,4)", Variant(tf::Currency{1}), "real:0.0001"},
    StorageCase{Kind::BCD, "MONEY", Variant(tf::Currency{-1234567890123456}), "real:-123456789012.3456"},
    // Too many digits for a double: the exact text, kept as a BLOB so that the column's numeric
    // affinity cannot turn it into a rounded REAL.
    StorageCase{Kind::BCD, "CURRENCY", Variant(tf::Currency{9223372036854775807}), "blob:X'3932323333373230333638353437372E35383037'"},
    StorageCase{Kind::BCD, "NUMERIC(19,4)", Variant(tf::Currency{-9223372036854775807 - 1}), "blob:X'2D3932323333373230333638353437372E35383038'"},
    StorageCase{Kind::Boolean, "BIT", Variant(true), "integer:1"},
    StorageCase{Kind::Boolean, "YESNO", Variant(false), "integer:0"},
    StorageCase{Kind::DateTime, "DATETIME", at({2024, 3, 15, 14, 30, 5, 0}), "text:'2024-03-15 14:30:05'"},
    StorageCase{Kind::DateTime, "DATETIME", at({2024, 3, 15, 0, 0, 0, 0}), "text:'2024-03-15 00:00:00'"},
    StorageCase{Kind::DateTime, "TIMESTAMP", at({1800, 1, 2, 23, 59, 59, 250}), "text:'1800-01-02 23:59:59.250'"},
    StorageCase{Kind::DateTime, "DATE", at({1, 1, 1, 0, 0, 0, 1}), "text:'0001-01-01 00:00:00.001'"},
    StorageCase{Kind::Date, "DATE", at({9999, 12, 31, 0, 0, 0, 0}), "text:'9999-12-31'"},
    StorageCase{Kind::Time, "TIME", at({1899, 12, 30, 8, 5, 0, 0}), "text:'08:05:00'"},
    StorageCase{Kind::Bytes, "BINARY(4)", Variant(tf::Bytes{0, 1, 0xFE, 0xFF}), "blob:X'0001FEFF'"},
    StorageCase{Kind::Blob, "LONGBINARY", Variant(tf::Bytes{}), "blob:X''"},
    StorageCase{Kind::Guid, "GUID", Variant(std::string("{6F9619FF-8B86-D011-B42D-00C04FC964FF}")), "text:'{6F9619FF-8B86-D011-B42D-00C04FC964FF}'"},
    StorageCase{Kind::Variant, "", Variant(std::int64_t{5}), "integer:5"},
    StorageCase{Kind::Variant, "", Variant(2.5), "real:2.5"}));
// clang-format on

// ---- The whole road: the query writes what was assigned, a second query reads it back

class QueryRoundTrip : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(locale_.ok());
        // SQLite does not enforce the lengths in TEXT(6) and VARBINARY(4), so the cuts seen in the
        // test come from the fields. The id is an INTEGER PRIMARY KEY, which SQLite fills in by
        // itself, and free has no declared type.
        tf::test::execSql(
            path_,
            "CREATE TABLE t (id INTEGER PRIMARY KEY, txt TEXT(6), memo MEMO, small SHORT,"
            " int LONG, byte BYTE, big BIGINT, dbl DOUBLE, money CURRENCY, dec DECIMAL(19,4),"
            " flag BIT, stamp DATETIME, bin VARBINARY(4), blob LONGBINARY, guid GUID, free)");
    }
    // Gives a new query on the same file with each call, owned by the caller. A second query has
    // no values in memory from the first, so what it shows was read from the file.
    std::unique_ptr<tf::TADOQuery> open() {
        auto q = std::make_unique<tf::TADOQuery>(nullptr);
        q->setName("ADOQuery1");
        // The string has the form used for Jet, but the file behind the path is the SQLite
        // database created in SetUp.
        q->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path_);
        q->setSql({"select * from t"});
        q->open();
        return q;
    }
    // The SELECT has no WHERE clause and relies on the table holding a single row.
    std::string raw(const std::string& column) {
        return tf::test::queryText(path_, "SELECT " + rawExpression(column) + " FROM t");
    }

    fieldtest::LocaleSwitch locale_{"de_DE.UTF-8"};
    tf::test::TempDir dir_;
    std::string path_ = dir_.file("1234.mdb");
};

TEST_F(QueryRoundTrip, EveryColumnReadsBackAsAssigned) {
    std::vector<Variant> written;
    {
        // The inner block destroys the writing query before the reading one is opened.
        auto q = open();
        q->insert();
        // The update command's road for some, the grid's for others.
        q->fieldByName("TXT").setValue(Variant("Grüße!!"));
        q->fieldByName("memo").setText("zwei\nZeilen");
        // Under the German locale the dot groups thousands, so this becomes -32768, the lowest
        // Smallint. The value is given with setValue, as the text road is stricter about such
        // separators.
        q->fieldByName("small").setValue(Variant("-32.768"));
        q->fieldByName("int").setText("2147483647");
        q->fieldByName("byte").setValue(Variant("255"));
        q->fieldByName("big").setText("-9223372036854775808");
        q->fieldByName("dbl").setValue(Variant("0,1"));
        // This is the largest Currency, 9223372036854775807 when scaled by 10000. It has 19
        // digits, more than a double can hold, so a detour through a REAL would change it.
        q->fieldByName("money").setValue(Variant("922.337.203.685.477,5807"));
        q->fieldByName("dec").setText("-123456789012,3456");
        q->fieldByName("flag").setText("t");
        q->fieldByName("stamp").setValue(Variant("29.2.2024 23:59:58"));
        // One byte more than VARBINARY(4) declares; the field keeps the first four.
        q->fieldByName("bin").setValue(Variant(tf::Bytes{9, 8, 7, 6, 5}));
        q->fieldByName("blob").setValue(Variant(tf::Bytes{0, 0xFF}));
        q->fieldByName("guid").setValue(Variant("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
        q->fieldByName("free").setValue(Variant(""));
        // Collected before post(), so the list holds what the fields made of the input, already
        // converted and cut, and not the raw input.
        for (std::size_t i = 0; i < q->fieldCount(); ++i)
            written.push_back(q->field(i).value());
        q->post();
    }
    auto q = open();
    // The loop below indexes both sides, so a different count has to end the test here.
    ASSERT_EQ(q->fieldCount(), written.size());
    // Starts at 1 because id was not assigned; the database chose it, and the last check of the
    // test expects 1.
    for (std::size_t i = 1; i < q->fieldCount(); ++i)
        EXPECT_EQ(q->field(i).value(), written[i]) << q->field(i).fieldName();
    // The input had seven characters and six are kept. The six take eight bytes in UTF-8, as ü and
    // ß need two each, so the limit counts characters and not bytes.
    EXPECT_EQ(q->fieldByName("txt").value(), Variant(std::u16string(u"Grüße!")));
    EXPECT_EQ(q->fieldByName("money").value(), Variant(tf::Currency{9223372036854775807}));
    EXPECT_EQ(q->fieldByName("dec").displayText(), "-123456789012,3456");
    EXPECT_EQ(q->fieldByName("stamp").displayText(), "29.02.2024 23:59:58");
    EXPECT_EQ(q->fieldByName("bin").value(), Variant(tf::Bytes{9, 8, 7, 6}));

    // Looks at the file without any field class, since equal values above would not reveal a wrong
    // storage form. The untyped column keeps the empty string as text and not as NULL.
    EXPECT_EQ(raw("txt"), "text:'Grüße!'");
    EXPECT_EQ(raw("small"), "integer:-32768");
    EXPECT_EQ(raw("dbl"), "real:0.1");
    EXPECT_EQ(raw("flag"), "integer:1");
    EXPECT_EQ(raw("stamp"), "text:'2024-02-29 23:59:58'");
    EXPECT_EQ(raw("dec"), "real:-123456789012.3456");
    EXPECT_EQ(raw("free"), "text:''");
    EXPECT_EQ(raw("id"), "integer:1");
}

// ---- Values that other programs wrote

struct ForeignCase {
    const char* column;  // of the table below
    // Pasted into the INSERT as an SQL expression, so text needs its own quotes and a call such as
    // julianday(...) works.
    const char* sqlValue;
    // The display text under the German locale, with a decimal comma and day before month. Where
    // the class can make nothing of a value, this is the value's own text, or (BLOB) for bytes it
    // cannot show.
    const char* shown;
};

std::ostream& operator<<(std::ostream& os, const ForeignCase& c) {
    return os << c.column << " = " << c.sqlValue;
}

class ForeignValues : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignValues, AreReadAsWellAsTheyCanBe) {
    const ForeignCase& c = GetParam();
    fieldtest::LocaleSwitch locale("de_DE.UTF-8");
    tf::test::TempDir dir;
    std::string path = dir.file("x.mdb");
    // The column's affinity acts on the INSERT first. 3.25 in the TEXT column becomes the text
    // '3.25' and so keeps its dot, while '12.5' in CURRENCY becomes a number and is shown as 12,5.
    // A BLOB is not converted by affinity.
    tf::test::execSql(
        path, std::string("CREATE TABLE t (stamp DATETIME, int LONG, flag BIT, money CURRENCY,"
                          " dbl DOUBLE, txt TEXT(10), guid GUID, big BIGINT);"
                          "INSERT INTO t (") +
                  c.column + ") VALUES (" + c.sqlValue + ")");
    tf::TADOQuery q(nullptr);
    q.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    q.setSql({"select * from t"});
    q.open();
    // A time zone offset is dropped, not applied: 14:30:00.25+01 still shows 14:30:00. An offset
    // of the wrong form, +1, makes the whole text unreadable as a date, so it is shown unchanged.
    // 1710460800 divided by 86400 is exactly 19797 days after 1970, hence a date without a time.
    EXPECT_EQ(q.fieldByName(c.column).displayText(), c.shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, ForeignValues, testing::Values(
    ForeignCase{"stamp", "julianday('2024-03-15 12:00')", "15.03.2024 12:00:00"},
    ForeignCase{"stamp", "1710460800", "15.03.2024"},             // Unix time
    ForeignCase{"stamp", "'2024-03-15T14:30:00Z'", "15.03.2024 14:30:00"},
    ForeignCase{"stamp", "'2024-03-15 14:30:00.25+01'", "15.03.2024 14:30:00"},
    ForeignCase{"stamp", "'2024-03-15 14:30:00-0530'", "15.03.2024 14:30:00"},
    ForeignCase{"stamp", "'1890-03-15 14:30:00+00:53:28'", "15.03.1890 14:30:00"},
    ForeignCase{"stamp", "'2024-03-15 14:30:00+1'", "2024-03-15 14:30:00+1"},
    ForeignCase{"stamp", "'2024-03-15 14:30'", "15.03.2024 14:30:00"},
    ForeignCase{"stamp", "'15.03.2024'", "15.03.2024"},             // the user's own format
    ForeignCase{"stamp", "'not a date'", "not a date"},
    ForeignCase{"stamp", "1e300", "1E300"},
    ForeignCase{"stamp", "X'00FF'", "(BLOB)"},
    ForeignCase{"int", "'abc'", "abc"},
    ForeignCase{"int", "12.75", "12,75"},
    ForeignCase{"int", "5000000000", "5000000000"},
    ForeignCase{"int", "CAST('42' AS BLOB)", "42"},
    ForeignCase{"flag", "'true'", "True"},
    ForeignCase{"flag", "-1", "True"},
    ForeignCase{"flag", "'vielleicht'", "vielleicht"},
    ForeignCase{"money", "'12.5'", "12,5"},
    ForeignCase{"money", "12.345678", "12,3457"},
    ForeignCase{"money", "1e30", "1E30"},
    ForeignCase{"money", "'zwölf'", "zwölf"},
    ForeignCase{"dbl", "'x1'", "x1"},
    ForeignCase{"dbl", "7", "7"},
    ForeignCase{"txt", "3.25", "3.25"},
    ForeignCase{"txt", "X'C3A4'", "ä"},
    ForeignCase{"guid", "X'6F9619FF8B86D011B42D00C04FC964FF'", "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
    ForeignCase{"big", "1.5", "1,5"}));
// clang-format on

// Every class given every storage class: no crash, and a display text for each.
TEST(ForeignStorage, NoClassCrashesOnAnyStorageClass) {
    fieldtest::LocaleSwitch locale("en_US.UTF-8");
    // The length is passed because the second byte is zero; without it the string would end after
    // the first byte.
    const std::string bytes("\xFF\x00\x80z", 4);
    // The extremes of each storage class: both ends of 64 bits, NaN, infinity, the smallest
    // positive double, a cut-off UTF-8 sequence, an impossible date, a huge exponent and an empty
    // BLOB. The lowest integer is written as a subtraction because its digits alone do not fit a
    // signed 64-bit literal.
    const tf::DbValue values[] = {tf::DbValue::null(),
                                  tf::DbValue::ofInteger(-9223372036854775807 - 1),
                                  tf::DbValue::ofInteger(9223372036854775807),
                                  tf::DbValue::ofReal(-1e308),
                                  tf::DbValue::ofReal(std::nan("")),
                                  tf::DbValue::ofReal(INFINITY),
                                  tf::DbValue::ofReal(5e-324),
                                  tf::DbValue::ofText(""),
                                  tf::DbValue::ofText("\xC3"),
                                  tf::DbValue::ofText("9999-99-99 99:99:99"),
                                  tf::DbValue::ofText("1e999999999999"),
                                  tf::DbValue::ofBlob(bytes),
                                  tf::DbValue::ofBlob("")};
    // Runs through the enumerators by number, so the kinds must be consecutive from String to
    // Variant. A kind placed outside that range would not be tested.
    for (int k = static_cast<int>(Kind::String); k <= static_cast<int>(Kind::Variant); ++k) {
        for (const tf::DbValue& v : values) {
            fieldtest::MemoryDataSet data;
            data.addColumn(fieldtest::makeField(static_cast<Kind>(k)), "x");
            data.rows.push_back({v});
            data.open();
            std::string shown = data.field(0).displayText();
            std::string edit = data.field(0).editText();
            // Null follows the stored value alone. An empty or unreadable text in an Integer field
            // is therefore not null, although typing an empty text into such a field clears it.
            EXPECT_EQ(data.field(0).isNull(), v.isNull()) << "kind " << k;
            if (v.isNull()) {
                EXPECT_EQ(shown, "");
                EXPECT_EQ(edit, "");
            }
        }
    }
}

}  // namespace
