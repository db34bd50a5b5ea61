// Stores and deletes through the recordset: each reaches the file at once, touches exactly the
// row that was read, and refuses to overwrite what another program changed meanwhile.
#include <gtest/gtest.h>

#include "platform/ado/command.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"

namespace tf::ado {
namespace {

class RecordsetWrite : public testing::Test {
protected:
    std::unique_ptr<Recordset> open(const std::string& sql) {
        command_ = std::make_unique<Command>();
        command_->setActiveConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        command_->setCommandText(codepage::utf16FromUtf8(sql));
        return command_->openRecordset(OpenOptions{});
    }
    std::string q(const std::string& sql) { return test::queryText(path, sql); }

    test::TempDir dir;
    std::string path = dir.file("data.mdb");
    std::unique_ptr<Command> command_;
};

std::string text(const DbValueView& v) {
    return std::string(v.bytes);
}

TEST_F(RecordsetWrite, NewRowLandsWhereItWasBegunWithTheNumberTheFileGaveIt) {
    test::execSql(
        path,
        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT(50), n INT DEFAULT 7);"
        "INSERT INTO t (ab) VALUES ('a'), ('b');");
    auto rs = open("select * from t");
    rs->setPosition(1);
    rs->addNew();
    rs->setValue(1, DbValue::ofText("new"));
    rs->update();
    ASSERT_EQ(rs->recordCount(), 3u);
    EXPECT_EQ(rs->position(), 1u);
    EXPECT_EQ(text(rs->value(1, 1)), "new");
    EXPECT_EQ(rs->value(1, 0).integer, 3);  // numbered by the file
    EXPECT_EQ(rs->value(1, 2).integer, 7);  // the column's default, read back
    EXPECT_EQ(text(rs->value(2, 1)), "b");
    EXPECT_EQ(q("SELECT ab || '/' || n FROM t WHERE id = 3"), "new/7");
}

TEST_F(RecordsetWrite, CounterColumnsTheEngineDoesNotNumberGetTheNextNumber) {
    test::execSql(path, "CREATE TABLE t (n COUNTER, ab TEXT); INSERT INTO t VALUES (41, 'old');");
    auto rs = open("select ab, n from t");
    EXPECT_TRUE(rs->columns()[2].autoIncrement);
    EXPECT_FALSE(rs->columns()[2].updatable());
    for (const char* ab : {"first", "second"}) {
        rs->setPosition(rs->recordCount());
        rs->addNew();
        rs->setValue(1, DbValue::ofText(ab));
        rs->update();
    }
    EXPECT_EQ(q("SELECT group_concat(n || ab, ',') FROM t"), "41old,42first,43second");
    EXPECT_EQ(rs->value(2, 2).integer, 43);  // read back into the snapshot
}

TEST_F(RecordsetWrite, IdenticalRowsWithoutKeyAreToldApartByRowid) {
    test::execSql(path,
                  "CREATE TABLE t (ab TEXT, cf TEXT); INSERT INTO t VALUES ('same', 'x'), ('same', "
                  "'x'), ('same', 'x');");
    auto rs = open("select * from t");
    ASSERT_TRUE(rs->supports(kSupportsUpdate));
    // The rowid is carried as a hidden first column.
    ASSERT_EQ(rs->columns().size(), 3u);
    EXPECT_TRUE(rs->columns()[0].rowIdentifier());
    rs->setPosition(1);
    rs->setValue(2, DbValue::ofText("changed"));
    rs->update();
    EXPECT_EQ(q("SELECT group_concat(cf, ',') FROM (SELECT cf FROM t ORDER BY rowid)"),
              "x,changed,x");
    rs->setPosition(2);
    rs->deleteCurrent();
    EXPECT_EQ(q("SELECT count(*) FROM t"), "2");
    EXPECT_EQ(q("SELECT group_concat(rowid, ',') FROM t"), "1,2");
}

TEST_F(RecordsetWrite, ChangeByAnotherProgramIsNeverOverwritten) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT); INSERT INTO t VALUES "
                  "(1, 'mine', 'c');");
    auto rs = open("select * from t");
    test::execSql(path, "UPDATE t SET ab = 'theirs' WHERE id = 1");
    rs->setValue(1, DbValue::ofText("overwrite"));
    try {
        rs->update();
        FAIL() << "a changed row was overwritten";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(),
                     "The row was changed or deleted by another program after it was read; nothing "
                     "was stored");
    }
    EXPECT_EQ(q("SELECT ab FROM t"), "theirs");
    // A column the store does not touch may change meanwhile without a conflict.
    rs->cancelUpdate();
    auto fresh = open("select * from t");
    test::execSql(path, "UPDATE t SET cf = 'other' WHERE id = 1");
    fresh->setValue(1, DbValue::ofText("ok"));
    fresh->update();
    EXPECT_EQ(q("SELECT ab || cf FROM t"), "okother");
}

TEST_F(RecordsetWrite, DeleteOfARowChangedOrGoneMeanwhileIsRefused) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, "
                  "'a'), (2, 'b');");
    auto rs = open("select * from t");
    test::execSql(path, "UPDATE t SET ab = 'changed' WHERE id = 1; DELETE FROM t WHERE id = 2");
    for (std::size_t row : {0u, 1u}) {
        rs->setPosition(row);
        EXPECT_THROW(rs->deleteCurrent(), EOleException);
    }
    EXPECT_EQ(rs->recordCount(), 2u);
    EXPECT_EQ(q("SELECT count(*) FROM t"), "1");
}

TEST_F(RecordsetWrite, NamesAreQuotedAndValuesBound) {
    test::execSql(
        path,
        "CREATE TABLE \"we\"\"ird\" (\"資料\" TEXT, \"a\"\"b\" TEXT, id INTEGER PRIMARY KEY);"
        "INSERT INTO \"we\"\"ird\" VALUES ('x', 'y', 1);");
    auto rs = open("select * from \"we\"\"ird\"");
    ASSERT_TRUE(rs->supports(kSupportsUpdate));
    const std::string hostile = "'); DROP TABLE \"we\"\"ird\"; --";
    rs->setValue(0, DbValue::ofText(hostile));
    rs->setValue(1, DbValue::ofText("中文"));
    rs->update();
    EXPECT_EQ(q("SELECT \"資料\" FROM \"we\"\"ird\""), hostile);
    EXPECT_EQ(q("SELECT \"a\"\"b\" FROM \"we\"\"ird\""), "中文");
}

TEST_F(RecordsetWrite, RefusedValueLeavesFileAndSnapshotAsTheyWere) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT NOT NULL, u TEXT UNIQUE);"
                  "INSERT INTO t VALUES (1, 'a', 'one'), (2, 'b', 'two');");
    auto rs = open("select * from t");
    rs->setPosition(1);
    rs->setValue(2, DbValue::ofText("one"));
    EXPECT_THROW(rs->update(), EOleException);
    rs->cancelUpdate();
    EXPECT_EQ(text(rs->value(1, 2)), "two");
    rs->addNew();  // ab is required and stays empty
    EXPECT_THROW(rs->update(), EOleException);
    rs->cancelUpdate();
    EXPECT_EQ(rs->recordCount(), 2u);
    EXPECT_EQ(q("SELECT group_concat(u, ',') FROM t"), "one,two");
}

TEST_F(RecordsetWrite, StatementsThatCannotBeChangedRefuseEveryChange) {
    test::execSql(
        path, "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, 'a');");
    auto rs = open("select ab || '!' as shout from t");
    EXPECT_FALSE(rs->supports(kSupportsUpdate));
    EXPECT_THROW(rs->addNew(), EOleException);
    EXPECT_THROW(rs->setValue(0, DbValue::ofText("x")), EOleException);
    EXPECT_THROW(rs->deleteCurrent(), EOleException);
    EXPECT_EQ(q("SELECT ab FROM t"), "a");
}

}  // namespace
}  // namespace tf::ado
