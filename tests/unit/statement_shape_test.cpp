// Which statements give rows that can be changed, and how a changed row is found again: a
// result is editable only where every shown row is exactly one row of one table.
#include <gtest/gtest.h>

#include "platform/ado/sqlite/statement_shape.h"
#include "support/temp_dir.h"

namespace tf::ado::sqlite {
namespace {

class StatementShapeTest : public testing::Test {
protected:
    void SetUp() override {
        test::execSql(
            path,
            "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b INT);"
            "INSERT INTO t VALUES (1, 'z', 3), (2, 'y', 2), (3, 'x', 1), (4, 'x', 1);"
            "CREATE TABLE u (id INTEGER PRIMARY KEY, y TEXT); INSERT INTO u VALUES (1, 'first');"
            "CREATE TABLE n (k INT PRIMARY KEY, m TEXT);"
            "CREATE TABLE nn (k INT PRIMARY KEY NOT NULL, m TEXT);"
            "CREATE TABLE w (k TEXT PRIMARY KEY, m TEXT) WITHOUT ROWID;"
            "CREATE TABLE two (p INT NOT NULL, q TEXT NOT NULL, r TEXT, PRIMARY KEY (p, q));"
            "CREATE TABLE g (a INT, twice INT GENERATED ALWAYS AS (a * 2),"
            "  kept INT AS (a + 1) STORED);"
            "CREATE VIEW v AS SELECT * FROM t; CREATE INDEX t_a ON t (a);");
        db = openExisting(path);
    }

    test::TempDir dir;
    std::string path = dir.file("shape.mdb");
    Database db;
};

// What a changed row is found by: the shown key columns' names, or "rowid" when the rowid is
// carried; "-" for a result that cannot be changed.
std::string keyOf(const StatementShape& shape) {
    if (!shape.target)
        return "-";
    std::string key;
    for (std::size_t c : shape.target->key) {
        key += key.empty() ? "" : ",";
        key += shape.target->hiddenRowid == c ? std::string("rowid") : shape.target->origin[c];
    }
    return key;
}

TEST_F(StatementShapeTest, EditableOnlyWhereEachRowIsOneTableRow) {
    struct Case {
        const char* sql;
        const char* key;  // "-": read-only
    };
    const Case cases[] = {
        {"select * from t", "id"},
        {"SELECT ALL t.* FROM main.t WHERE b > 0 ORDER BY a LIMIT 10", "id"},
        {"select x.a, x.id as ident from t as x", "id"},
        {"select a from t indexed by t_a where a > ''", "rowid"},
        {"select a from t not indexed", "rowid"},
        {"select a, b from t order by 1", "rowid"},
        {"select \"a\", [b], `id` from t -- a comment\n", "id"},
        // Words in texts and comments are not the statement's own.
        {"select * from t where a <> 'x union select 1' /* distinct */ -- group by", "id"},
        {"select * from t; select count(*) from t", "id"},
        // Rows folded together or repeated.
        {"select a from t group by 1", "-"},
        {"select a, count(*) from t group by a", "-"},
        {"select id, a from t group by id having count(*) > 0", "-"},
        {"select count(*) from t", "-"},
        {"select sum(b) from t", "-"},
        {"select total(b) from t", "-"},
        {"select avg(b) from t", "-"},
        {"select min(b) from t", "-"},
        {"select max(id), a from t", "-"},
        {"select group_concat(a) from t", "-"},
        {"select distinct a from t", "-"},
        {"select distinct id, a from t", "-"},
        {"select id, b from t union all select id, a from t", "-"},
        {"select id, a from t union select id, a from t", "-"},
        {"select id, a from t intersect select id, a from t", "-"},
        {"select id, a from t except select id, a from t where 0", "-"},
        {"select id, a, row_number() over (order by a) from t", "-"},
        // Values that are not a table's values as they are.
        {"select id, (select y from u limit 1) from t", "-"},
        {"select id, (select y from u limit 1) as a from t", "-"},
        {"select id, a || '!' from t", "-"},
        {"select id, upper(a) from t", "-"},
        {"select id, (a) from t", "-"},
        {"select id, 1 from t", "-"},
        {"select id, a collate nocase from t", "-"},
        // Not one table.
        {"select * from v", "-"},
        {"select t.id, u.y from t join u on t.id = u.id", "-"},
        {"select a.id, a.a from t a, t b where a.id = b.id", "-"},
        {"select * from (select * from t)", "-"},
        {"with c as (select * from t) select * from c", "-"},
        {"select id, a from t where id in (select id from u)", "-"},
        {"select 1", "-"},
        // Keys: a nullable key cannot tell rows apart, the rowid can.
        {"select k, m from n", "rowid"},
        {"select k, m from nn", "k"},
        {"select m, k from w", "k"},
        {"select m from w", "-"},            // no rowid to carry instead
        {"select r, q, p from two", "p,q"},  // in the table's column order
        {"select r, p from two", "rowid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        StatementShape shape;
        try {
            shape = analyseStatement(db.get(), c.sql);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_TRUE(shape.statement);
        EXPECT_EQ(keyOf(shape), c.key);
        bool anyUpdatable = false;
        for (const ColumnInfo& col : shape.columns)
            anyUpdatable = anyUpdatable || col.updatable();
        EXPECT_EQ(anyUpdatable, shape.target.has_value());
    }
}

// The carried rowid goes last, so a statement that sorts by position still sorts by its own
// first column.
TEST_F(StatementShapeTest, CarriedRowidLeavesOrdinalsAlone) {
    StatementShape shape = analyseStatement(db.get(), "select a, b from t order by 1, 2");
    ASSERT_TRUE(shape.target);
    ASSERT_EQ(shape.columns.size(), 3u);
    EXPECT_TRUE(shape.columns[2].rowIdentifier());
    std::string order;
    while (step(shape.statement.get()))
        order += reinterpret_cast<const char*>(sqlite3_column_text(shape.statement.get(), 0));
    EXPECT_EQ(order, "xxyz");
}

TEST_F(StatementShapeTest, GeneratedColumnsAreShownButNeverWritten) {
    StatementShape shape = analyseStatement(db.get(), "select * from g");
    ASSERT_TRUE(shape.target);
    ASSERT_GE(shape.columns.size(), 3u);
    EXPECT_TRUE(shape.columns[0].updatable());
    EXPECT_FALSE(shape.columns[1].updatable());
    EXPECT_FALSE(shape.columns[2].updatable());
}

}  // namespace
}  // namespace tf::ado::sqlite
