// Stores and deletes through the recordset: each reaches the file at once, touches exactly the
// row that was read, and refuses to overwrite what another program changed meanwhile.
#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/command.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"

namespace tf::ado {
namespace {

// Each test builds an SQLite file with execSql, opens a statement on it, changes rows through the
// Recordset, then compares the recordset's snapshot with what a separate query finds in the file.
// Changes travel as RowChange values from edit and addAt, which join a zero-based record position
// to pairs of column index and new value. The table must exist before open is called, and an
// execSql that runs after open plays the other program. Refusals are expected as EOleException,
// usually followed by a check that the file kept its rows.
class RecordsetWrite : public testing::Test {
protected:
    // The fixture owns the Command, so a second call destroys the earlier one even if its
    // Recordset is still alive. A test that opens twice works on with the newer recordset only.
    std::unique_ptr<Recordset> open(const std::string& sql) {
        command_ = std::make_unique<Command>();
        command_->setActiveConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        command_->setCommandText(codepage::utf16FromUtf8(sql));
        return command_->openRecordset();
    }
    // Goes to the file by its path and not through command_, so a value that changed only in the
    // snapshot does not pass for a stored one.
    std::string q(const std::string& sql) { return test::queryText(path, sql); }

    // Must stay declared before path, whose initializer calls dir.file. Members are destroyed in
    // reverse order, so the command also goes before the directory object does.
    test::TempDir dir;
    std::string path = dir.file("data.mdb");
    std::unique_ptr<Command> command_;
};

std::string text(const DbValueView& v) {
    return std::string(v.bytes);
}

// Column indexes in the changes count the statement's columns, not the table's: after "select ab,
// n" index 0 is ab, wherever the table has it.
RowChange edit(std::size_t record, std::vector<ColumnChange> changes) {
    return {RowChange::Kind::Edit, record, std::move(changes)};
}

// The record is the position the new row will take, so the rows from there on move down by one;
// recordCount() as the position appends.
RowChange addAt(std::size_t record, std::vector<ColumnChange> changes) {
    return {RowChange::Kind::Insert, record, std::move(changes)};
}

TEST_F(RecordsetWrite, NewRowLandsWhereItWasBegunWithTheNumberTheFileGaveIt) {
    test::execSql(
        path,
        "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT(50), n INT DEFAULT 7);"
        "INSERT INTO t (ab) VALUES ('a'), ('b');");
    auto rs = open("select * from t");
    // Position 1 lies between 'a' and 'b', so 'b' is expected at position 2 afterwards. Only ab is
    // given; id and n have to come from the file.
    EXPECT_EQ(rs->store(addAt(1, {{1, DbValue::ofText("new")}})), 1u);
    ASSERT_EQ(rs->recordCount(), 3u);
    EXPECT_EQ(text(rs->value(1, 1)), "new");
    EXPECT_EQ(rs->value(1, 0).integer, 3);  // numbered by the file
    EXPECT_EQ(rs->value(1, 2).integer, 7);  // the column's default, read back
    EXPECT_EQ(text(rs->value(2, 1)), "b");
    EXPECT_EQ(q("SELECT ab || '/' || n FROM t WHERE id = 3"), "new/7");
}

TEST_F(RecordsetWrite, CounterColumnsTheEngineDoesNotNumberGetTheNextNumber) {
    // In SQLite only an INTEGER PRIMARY KEY is numbered by the engine. A COUNTER column left out
    // of an insert would stay NULL, so the number must come from the store: 41 is the largest,
    // hence 42 and then 43.
    test::execSql(path, "CREATE TABLE t (n COUNTER, ab TEXT); INSERT INTO t VALUES (41, 'old');");
    auto rs = open("select ab, n from t");
    EXPECT_TRUE(rs->columns()[1].autoIncrement);
    EXPECT_FALSE(rs->columns()[1].updatable());
    // Two rows in a row show that the second number counts from the first new row (42) and not
    // again from the 41 that was there at opening.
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
    // Record 1 has rowid 2. A match on the values alone would find all three rows and change each
    // of them.
    rs->store(edit(1, {{1, DbValue::ofText("changed")}}));
    EXPECT_EQ(q("SELECT group_concat(cf, ',') FROM (SELECT cf FROM t ORDER BY rowid)"),
              "x,changed,x");
    // Records 0 and 2 still hold equal values here, so a delete by value would take both; the
    // remaining rowids 1 and 2 show that only rowid 3 went.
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
    // The refusal does not refresh the snapshot: it still shows the value as it was read, so a new
    // open is needed to see 'theirs'.
    EXPECT_EQ(text(rs->value(0, 1)), "mine");
    // A column the store does not touch may change meanwhile without a conflict.
    auto fresh = open("select * from t");
    test::execSql(path, "UPDATE t SET cf = 'other' WHERE id = 1");
    fresh->store(edit(0, {{1, DbValue::ofText("ok")}}));
    // 'okother' also shows that the edit sends just the columns it names. Writing the whole row
    // back from the snapshot would have restored the old cf and given 'okc'.
    EXPECT_EQ(q("SELECT ab || cf FROM t"), "okother");
}

// An edit minds only the columns it writes, but a delete takes the whole row, so a change to ab
// alone is enough to refuse it.
TEST_F(RecordsetWrite, DeleteOfARowChangedOrGoneMeanwhileIsRefused) {
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, "
                  "'a'), (2, 'b');");
    auto rs = open("select * from t");
    test::execSql(path, "UPDATE t SET ab = 'changed' WHERE id = 1; DELETE FROM t WHERE id = 2");
    for (std::size_t row : {0u, 1u})
        EXPECT_THROW(rs->remove(row), EOleException);
    // Both records stay in the snapshot, even the one whose row is gone from the file; a refused
    // delete removes nothing on either side.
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
    // Pasted into a statement, this text would end its literal and drop the table. Reading it back
    // unchanged shows that it travelled as a bound value.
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
    // 'one' already belongs to the first row, so the UNIQUE constraint fails the update inside
    // SQLite, and the snapshot must not have taken the new value by then.
    EXPECT_THROW(rs->store(edit(1, {{2, DbValue::ofText("one")}})), EOleException);
    EXPECT_EQ(text(rs->value(1, 2)), "two");
    // ab is required and stays empty.
    EXPECT_THROW(rs->store(addAt(1, {{2, DbValue::ofText("three")}})), EOleException);
    EXPECT_EQ(rs->recordCount(), 2u);
    // An insert at position 1 pushes 'b' to position 2; finding it at 1 shows that the place made
    // for the failed row was closed again.
    EXPECT_EQ(text(rs->value(1, 1)), "b");
    EXPECT_EQ(q("SELECT group_concat(u, ',') FROM t"), "one,two");
}

TEST_F(RecordsetWrite, StatementsThatCannotBeChangedRefuseEveryChange) {
    test::execSql(
        path, "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, 'a');");
    // The only column is an expression, so there is no table column that a new value could be
    // written to.
    auto rs = open("select ab || '!' as shout from t");
    EXPECT_FALSE(rs->supports(kSupportsUpdate));
    // The change list is empty, so the refusal cannot come from a value; it is the statement that
    // allows no insert.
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
    // With one record, an edit or delete can name only position 0, while an insert can name 0 or
    // 1. Position 2 would leave a gap.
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
    // The trigger fires for each row an UPDATE touches, even if its values stay the same, so an
    // empty log shows that no UPDATE reached the row.
    EXPECT_EQ(rs->store(edit(0, {})), 0u);
    EXPECT_EQ(q("SELECT count(*) FROM log"), "0");
}

// Several rows that share a NULL key must not all change with one edit: such a key does not
// identify a row, so the rowid does.
TEST_F(RecordsetWrite, NullableKeyIsNotTrustedToFindOneRow) {
    // SQLite lets a primary key hold NULL, and more than once, unless it is INTEGER PRIMARY KEY,
    // NOT NULL or in a WITHOUT ROWID table. INT is not INTEGER here, so k is no alias of the
    // rowid.
    test::execSql(path,
                  "CREATE TABLE n (k INT PRIMARY KEY, m TEXT);"
                  "INSERT INTO n VALUES (NULL, 'same'), (NULL, 'same'), (1, 'one');");
    auto rs = open("select k, m from n");
    ASSERT_TRUE(rs->supports(kSupportsUpdate));
    // Looking for k IS NULL would change both NULL rows, and k = NULL would find none; the
    // expected text has just the first one changed.
    rs->store(edit(0, {{1, DbValue::ofText("changed")}}));
    EXPECT_EQ(
        q("SELECT group_concat(coalesce(k, '-') || m, ',') FROM (SELECT * FROM n ORDER BY rowid)"),
        "-changed,-same,1one");
    rs->remove(1);
    EXPECT_EQ(q("SELECT count(*) FROM n"), "2");
}

// Many new rows at once are read back as the file holds them once every trigger ran: the
// values as the columns' types keep them, the defaults, the numbers the file gave; rows that
// their triggers deleted are not among the records; rows that triggers added are not taken for
// the pasted ones. Rowids spread wide, and a table without any, take other paths to the same.
TEST_F(RecordsetWrite, SeveralNewRowsAreTakenAsTheFileHoldsThem) {
    struct Case {
        const char* what;
        const char* schema;
        std::vector<std::vector<ColumnChange>> rows;  // columns: 0 id, 1 ab, 2 n
        std::size_t added;
        const char* file;  // the table's rows that the records must be, as id:ab:n by id
    };
    auto ab = [](const char* t) { return ColumnChange{1, DbValue::ofText(t)}; };
    auto id = [](std::int64_t i) { return ColumnChange{0, DbValue::ofInteger(i)}; };
    // Text given to an INT column: SQLite's type affinity stores it as the integer 5, so the
    // record must read back as "5integer" and not "5text".
    const ColumnChange textFive{2, DbValue::ofText("5")};
    const Case cases[] = {
        {"numbered by the file, defaults and types as stored",
         "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT, n INT DEFAULT 7);",
         {{ab("x")}, {ab("y"), textFive}, {}, {ab("z")}},
         4,
         "SELECT group_concat(id || ':' || coalesce(ab, '-') || ':' || n || typeof(n), ',')"
         " FROM (SELECT * FROM t ORDER BY id)"},
        {"triggers change, delete and add rows",
         "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, n INT);"
         "CREATE TRIGGER up AFTER INSERT ON t WHEN new.ab NOT LIKE 'extra%' BEGIN"
         " UPDATE t SET ab = upper(ab) WHERE id = new.id;"
         " INSERT INTO t (ab) VALUES ('extra' || new.id);"
         " DELETE FROM t WHERE id = new.id AND ab = 'DROP'; END;",
         {{ab("a")}, {ab("drop")}, {ab("b")}},
         2,
         "SELECT group_concat(id || ':' || coalesce(ab, '-') || ':' || coalesce(n, '-') ||"
         " typeof(n), ',') FROM (SELECT * FROM t WHERE ab NOT LIKE 'extra%' ORDER BY id)"},
        {"rowids named by the rows, far apart",
         "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, n INT);",
         {{id(1000000), ab("far")}, {id(5), ab("near")}, {id(-3), ab("below")}},
         3,
         "SELECT group_concat(id || ':' || coalesce(ab, '-') || ':' || coalesce(n, '-') ||"
         " typeof(n), ',') FROM (SELECT * FROM t ORDER BY id)"},
        {"a table without rowid",
         "CREATE TABLE t (id INT PRIMARY KEY, ab TEXT, n INT DEFAULT 7) WITHOUT ROWID;",
         {{id(2), ab("x"), textFive}, {id(1), ab("y")}},
         2,
         "SELECT group_concat(id || ':' || coalesce(ab, '-') || ':' || n || typeof(n), ',')"
         " FROM (SELECT * FROM t ORDER BY id)"},
    };
    // In the trigger case 'a' becomes 1:A and adds extra1 as id 2; 'drop' gets id 3, adds extra3
    // as id 4 and is deleted; 'b' becomes 5:B. Three rows are sent, two are added, and the extra
    // rows must not show up among the records.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case creates its own table t, so the file of the case before has to go first.
        std::filesystem::remove(path);
        test::execSql(path, c.schema);
        auto rs = open("select * from t");
        std::vector<std::size_t> heard;
        // The return type is spelled out because the lambda would otherwise return a copy of the
        // vector, not a reference to the one in c, which outlives the call.
        const Recordset::StoredRows stored = rs->storeRows(
            0, 0, c.rows.size(), [&](std::size_t row) -> const std::vector<ColumnChange>& {
                heard.push_back(row);
                return c.rows[row];
            });
        std::vector<std::size_t> inOrder(c.rows.size());
        std::iota(inOrder.begin(), inOrder.end(), std::size_t{0});
        EXPECT_EQ(heard, inOrder);  // each once, as it is sent
        EXPECT_EQ(stored.added, c.added);
        // The table was empty when opened, so every record is a new row and the count must equal
        // the rows added.
        ASSERT_EQ(rs->recordCount(), c.added);
        // The id is kept beside the text so that sorting goes by number: -3, 5, 1000000. As text,
        // "1000000" would come before "5".
        std::vector<std::pair<std::int64_t, std::string>> records;
        for (std::size_t r = 0; r < rs->recordCount(); ++r) {
            const DbValueView n = rs->value(r, 2);
            // Builds the same id:ab:n text as the case's query, with the storage class after n as
            // typeof names it: "7integer", or "-null" for a missing value.
            records.emplace_back(
                rs->value(r, 0).integer,
                std::to_string(rs->value(r, 0).integer) + ":" +
                    (rs->value(r, 1).isNull() ? "-" : text(rs->value(r, 1))) + ":" +
                    (n.kind == StorageClass::Integer ? std::to_string(n.integer) + "integer"
                     : n.isNull()                    ? std::string("-null")
                                                     : text(n) + "text"));
        }
        std::sort(records.begin(), records.end());
        std::string shown;
        for (const auto& [key, row] : records)
            shown += (shown.empty() ? "" : ",") + row;
        // The query runs after the store, so the expected text is what the file holds once the
        // triggers are done, not a fixed string.
        EXPECT_EQ(shown, q(c.file));
    }
}

}  // namespace
}  // namespace tf::ado
