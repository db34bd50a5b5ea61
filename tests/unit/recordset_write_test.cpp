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
        return command_->openRecordset();
    }
    std::string q(const std::string& sql) { return test::queryText(path, sql); }

    test::TempDir dir;
    std::string path = dir.file("data.mdb");
    std::unique_ptr<Command> command_;
};

std::string text(const DbValueView& v) {
    return std::string(v.bytes);
}

RowChange edit(std::size_t record, std::vector<ColumnChange> changes) {
    return {RowChange::Kind::Edit, record, std::move(changes)};
}

RowChange addAt(std::size_t record, std::vector<ColumnChange> changes) {
    return {RowChange::Kind::Insert, record, std::move(changes)};
}

TEST_F(RecordsetWrite, NewRowLandsWhereItWasBegunWithTheNumberTheFileGaveIt) {
    test::execSql(
        path,
        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT(50), n INT DEFAULT 7);"
        "INSERT INTO t (ab) VALUES ('a'), ('b');");
    auto rs = open("select * from t");
    EXPECT_EQ(rs->store(addAt(1, {{1, DbValue::ofText("new")}})), 1u);
    ASSERT_EQ(rs->recordCount(), 3u);
    EXPECT_EQ(text(rs->value(1, 1)), "new");
    EXPECT_EQ(rs->value(1, 0).integer, 3);  // numbered by the file
    EXPECT_EQ(rs->value(1, 2).integer, 7);  // the column's default, read back
    EXPECT_EQ(text(rs->value(2, 1)), "b");
    EXPECT_EQ(q("SELECT ab || '/' || n FROM t WHERE id = 3"), "new/7");
}

TEST_F(RecordsetWrite, CounterColumnsTheEngineDoesNotNumberGetTheNextNumber) {
    test::execSql(path, "CREATE TABLE t (n COUNTER, ab TEXT); INSERT INTO t VALUES (41, 'old');");
    auto rs = open("select ab, n from t");
    EXPECT_TRUE(rs->columns()[1].autoIncrement);
    EXPECT_FALSE(rs->columns()[1].updatable());
    for (const char* ab : {"first", "second"}) {
        rs->store(addAt(rs->recordCount(), {{0, DbValue::ofText(ab)}}));
    }
    EXPECT_EQ(q("SELECT group_concat(n || ab, ',') FROM t"), "41old,42first,43second");
    EXPECT_EQ(rs->value(2, 1).integer, 43);  // read back into the snapshot
}

TEST_F(RecordsetWrite, IdenticalRowsWithoutKeyAreToldApartByRowid) {
    test::execSql(path,
                  "CREATE TABLE t (ab TEXT, cf TEXT); INSERT INTO t VALUES ('same', 'x'), ('same', "
                  "'x'), ('same', 'x');");
    auto rs = open("select * from t");
    ASSERT_TRUE(rs->supports(kSupportsUpdate));
    // The rowid is carried as a hidden last column, so the statement's own columns keep their
    // places.
    ASSERT_EQ(rs->columns().size(), 3u);
    EXPECT_TRUE(rs->columns()[2].rowIdentifier());
    rs->store(edit(1, {{1, DbValue::ofText("changed")}}));
    EXPECT_EQ(q("SELECT group_concat(cf, ',') FROM (SELECT cf FROM t ORDER BY rowid)"),
              "x,changed,x");
    rs->remove(2);
    EXPECT_EQ(q("SELECT count(*) FROM t"), "2");
    EXPECT_EQ(q("SELECT group_concat(rowid, ',') FROM t"), "1,2");
}

TEST_F(RecordsetWrite, ChangeByAnotherProgramIsNeverOverwritten) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT); INSERT INTO t VALUES "
                  "(1, 'mine', 'c');");
    auto rs = open("select * from t");
    test::execSql(path, "UPDATE t SET ab = 'theirs' WHERE id = 1");
    try {
        rs->store(edit(0, {{1, DbValue::ofText("overwrite")}}));
        FAIL() << "a changed row was overwritten";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(),
                     "The row was changed or deleted by another program after it was read; nothing "
                     "was stored");
    }
    EXPECT_EQ(q("SELECT ab FROM t"), "theirs");
    EXPECT_EQ(text(rs->value(0, 1)), "mine");
    // A column the store does not touch may change meanwhile without a conflict.
    auto fresh = open("select * from t");
    test::execSql(path, "UPDATE t SET cf = 'other' WHERE id = 1");
    fresh->store(edit(0, {{1, DbValue::ofText("ok")}}));
    EXPECT_EQ(q("SELECT ab || cf FROM t"), "okother");
}

TEST_F(RecordsetWrite, DeleteOfARowChangedOrGoneMeanwhileIsRefused) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, "
                  "'a'), (2, 'b');");
    auto rs = open("select * from t");
    test::execSql(path, "UPDATE t SET ab = 'changed' WHERE id = 1; DELETE FROM t WHERE id = 2");
    for (std::size_t row : {0u, 1u})
        EXPECT_THROW(rs->remove(row), EOleException);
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
    rs->store(edit(0, {{0, DbValue::ofText(hostile)}, {1, DbValue::ofText("中文")}}));
    EXPECT_EQ(q("SELECT \"資料\" FROM \"we\"\"ird\""), hostile);
    EXPECT_EQ(q("SELECT \"a\"\"b\" FROM \"we\"\"ird\""), "中文");
}

TEST_F(RecordsetWrite, RefusedValueLeavesFileAndSnapshotAsTheyWere) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT NOT NULL, u TEXT UNIQUE);"
                  "INSERT INTO t VALUES (1, 'a', 'one'), (2, 'b', 'two');");
    auto rs = open("select * from t");
    EXPECT_THROW(rs->store(edit(1, {{2, DbValue::ofText("one")}})), EOleException);
    EXPECT_EQ(text(rs->value(1, 2)), "two");
    // ab is required and stays empty.
    EXPECT_THROW(rs->store(addAt(1, {{2, DbValue::ofText("three")}})), EOleException);
    EXPECT_EQ(rs->recordCount(), 2u);
    EXPECT_EQ(text(rs->value(1, 1)), "b");
    EXPECT_EQ(q("SELECT group_concat(u, ',') FROM t"), "one,two");
}

TEST_F(RecordsetWrite, StatementsThatCannotBeChangedRefuseEveryChange) {
    test::execSql(
        path, "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, 'a');");
    auto rs = open("select ab || '!' as shout from t");
    EXPECT_FALSE(rs->supports(kSupportsUpdate));
    EXPECT_THROW(rs->store(addAt(0, {})), EOleException);
    EXPECT_THROW(rs->store(edit(0, {{0, DbValue::ofText("x")}})), EOleException);
    EXPECT_THROW(rs->remove(0), EOleException);
    EXPECT_EQ(q("SELECT ab FROM t"), "a");
}

TEST_F(RecordsetWrite, PositionsOutsideTheRowsAreRefused) {
    test::execSql(
        path, "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, 'a');");
    auto rs = open("select * from t");
    EXPECT_THROW(rs->store(edit(1, {{1, DbValue::ofText("x")}})), EOleException);
    EXPECT_THROW(rs->remove(1), EOleException);
    EXPECT_THROW(rs->store(addAt(2, {{1, DbValue::ofText("x")}})), EOleException);
    EXPECT_EQ(rs->store(addAt(1, {{1, DbValue::ofText("end")}})), 1u);  // just after the last
    EXPECT_EQ(q("SELECT group_concat(ab, ',') FROM t"), "a,end");
}

TEST_F(RecordsetWrite, AnEditWithoutChangesSendsNothing) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, 'a');"
                  "CREATE TABLE log (n); CREATE TRIGGER t_u AFTER UPDATE ON t BEGIN "
                  "INSERT INTO log VALUES (1); END;");
    auto rs = open("select * from t");
    EXPECT_EQ(rs->store(edit(0, {})), 0u);
    EXPECT_EQ(q("SELECT count(*) FROM log"), "0");
}

// Several rows that share a NULL key must not all change with one edit: such a key does not
// identify a row, so the rowid does.
TEST_F(RecordsetWrite, NullableKeyIsNotTrustedToFindOneRow) {
    test::execSql(path,
                  "CREATE TABLE n (k INT PRIMARY KEY, m TEXT);"
                  "INSERT INTO n VALUES (NULL, 'same'), (NULL, 'same'), (1, 'one');");
    auto rs = open("select k, m from n");
    ASSERT_TRUE(rs->supports(kSupportsUpdate));
    rs->store(edit(0, {{1, DbValue::ofText("changed")}}));
    EXPECT_EQ(
        q("SELECT group_concat(coalesce(k, '-') || m, ',') FROM (SELECT * FROM n ORDER BY rowid)"),
        "-changed,-same,1one");
    rs->remove(1);
    EXPECT_EQ(q("SELECT count(*) FROM n"), "2");
}

}  // namespace
}  // namespace tf::ado
