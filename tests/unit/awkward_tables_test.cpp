// Tables and values that other programs make: names that need quoting, values at the edges of
// their kinds, keys of every sort. Each edit is stored and read back, or refused with a clear
// message; none crashes, and no other value in the row changes on the way.
#include <gtest/gtest.h>

#include "support/failure_of.h"
#include "support/failure_recorder.h"
#include "support/query_fixture.h"
#include "support/temp_dir.h"

namespace tf {
namespace {

class AwkwardTables : public testing::Test {
protected:
    // The first value a query on the file gives, as text.
    static std::string row(const std::string& sql) { return test::queryText("1234.mdb", sql); }

    test::TempDir dir{true};
    test::FailureRecorder failures;
};

// Quoted names: the store finds its table and columns whatever they are called.
TEST_F(AwkwardTables, NamesThatNeedQuoting) {
    const char* names[] = {"a\"b", "select", "a]b", " lead", "列", "a'b", "[x]", "`y`"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string quoted = "\"";
        for (const char* p = name; *p; ++p)
            quoted += *p == '"' ? std::string("\"\"") : std::string(1, *p);
        quoted += "\"";
        std::remove("1234.mdb");
        test::execSql("1234.mdb", "CREATE TABLE " + quoted + " (" + quoted +
                                      " INTEGER PRIMARY KEY, " +
                                      quoted.substr(0, quoted.size() - 1) +
                                      "2\" TEXT); INSERT INTO " + quoted + " VALUES (1, 'old')");
        auto q = test::makeQuery(test::kConnection, {"select * from " + quoted});
        ASSERT_TRUE(failures.messages.empty()) << failures.messages.front();
        ASSERT_TRUE(q->canModify());
        q->edit();
        q->field(1).setValue(Variant("new"));
        q->post();
        EXPECT_EQ(row("SELECT * FROM " + quoted + " WHERE rowid = 1 LIMIT 1"), "1");
        EXPECT_EQ(
            row("SELECT quote(" + quoted.substr(0, quoted.size() - 1) + "2\") FROM " + quoted),
            "'new'");
    }
}

// Values at the edges: another column of the row is edited, and they must survive untouched
// (and still match what was read, or the store would be refused as a conflict).
TEST_F(AwkwardTables, EdgeValuesSurviveAStoreOfTheirRow) {
    struct Case {
        const char* label;
        const char* value;  // SQL for the value
    };
    const Case cases[] = {
        {"NUL inside a text", "'a' || char(0) || 'b'"},
        {"invalid UTF-8", "CAST(x'41FF80C3' AS TEXT)"},
        {"a BLOB", "x'00FF10'"},
        {"largest integer", "9223372036854775807"},
        {"smallest integer", "-9223372036854775808"},
        {"negative zero", "-0.0"},
        {"text in an INTEGER column", "'twelve'"},
        {"NULL", "NULL"},
        {"a huge real", "1e308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::remove("1234.mdb");
        test::execSql("1234.mdb",
                      std::string("CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, v INTEGER, ab "
                                  "TEXT); INSERT INTO 資料表1 VALUES (1, ") +
                          c.value + ", 'x')");
        const std::string before = row("SELECT quote(v) || typeof(v) FROM 資料表1");
        auto q = test::makeQuery();
        ASSERT_TRUE(failures.messages.empty()) << failures.messages.front();
        q->edit();
        q->fieldByName("ab").setValue(Variant("stored"));
        q->post();
        EXPECT_EQ(row("SELECT ab FROM 資料表1"), "stored");
        EXPECT_EQ(row("SELECT quote(v) || typeof(v) FROM 資料表1"), before);
        // Deleting it finds the row too, awkward value and all.
        q->deleteRecord();
        EXPECT_EQ(row("SELECT count(*) FROM 資料表1"), "0");
    }
}

// A key that is not the rowid: a table without one has its key edited, and a key column a
// store changes is found by its old value.
TEST_F(AwkwardTables, KeysOfEverySort) {
    test::execSql("1234.mdb",
                  "CREATE TABLE 資料表1 (code TEXT PRIMARY KEY, ab TEXT) WITHOUT ROWID;"
                  "INSERT INTO 資料表1 VALUES ('k1', 'a'), ('k2', 'b');");
    auto q = test::makeQuery();
    ASSERT_TRUE(q->canModify());
    q->edit();
    q->fieldByName("code").setValue(Variant("k9"));
    q->post();
    EXPECT_EQ(row("SELECT group_concat(code || ab) FROM 資料表1"), "k2b,k9a");
    q->edit();
    q->fieldByName("code").setValue(Variant("k2"));
    EXPECT_EQ(test::failureOf([&] { q->post(); }), "UNIQUE constraint failed: 資料表1.code");
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
}

// The shown statement leaves a column out: a new row gets that column's default, an edit
// leaves it alone.
TEST_F(AwkwardTables, ColumnsTheStatementLeavesOut) {
    test::execSql("1234.mdb",
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, hidden TEXT "
                  "DEFAULT 'dflt'); INSERT INTO t VALUES (1, 'a', 'kept');");
    auto q = test::makeQuery(test::kConnection, {"select id, ab from t"});
    ASSERT_TRUE(q->canModify());
    q->edit();
    q->fieldByName("ab").setValue(Variant("b"));
    q->post();
    q->append();
    q->fieldByName("ab").setValue(Variant("new"));
    q->post();
    EXPECT_EQ(row("SELECT group_concat(ab || '/' || hidden) FROM t"), "b/kept,new/dflt");
}

}  // namespace
}  // namespace tf
