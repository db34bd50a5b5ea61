// A property of the statement analysis over many generated statements: whenever a result is
// marked editable, each of its rows is found again by its key as exactly one table row that
// holds the very values shown. Statements the engine refuses are skipped.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/sqlite/statement_shape.h"
#include "support/shown_rows_check.h"
#include "support/temp_dir.h"

namespace tf::ado::sqlite {
namespace {

// Builds random SELECT statements from a seeded generator and runs 3000 rounds of them through
// analyseStatement on one small database. generate picks a table from kTables and adds result
// columns and clauses by chance, without regard to whether the engine will take the mix. One rng
// passes through all the helpers, so adding or reordering a draw changes the statements that
// follow. The names in kTables must match the schema the test creates.
struct Table {
    const char* name;
    // At least two are needed: generate uses the first in a WHERE and the second in a GROUP BY.
    std::vector<const char*> columns;
};

const Table kTables[] = {
    {"t", {"id", "a", "b"}},
    {"n", {"k", "m"}},  // nullable key with repeated NULLs
    {"w", {"k", "m"}},  // WITHOUT ROWID
    {"two", {"p", "q", "r"}},
};

template <typename T>
const T& pick(std::mt19937& rng, const std::vector<T>& from) {
    // The vector must not be empty, as size() - 1 would wrap around.
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

bool chance(std::mt19937& rng, int percent) {
    return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
}

std::string generate(std::mt19937& rng) {
    // The upper bound is the last index of kTables and has to grow with it.
    const Table& table = kTables[std::uniform_int_distribution<int>(0, 3)(rng)];
    std::vector<std::string> items = {"*",
                                      std::string(table.name) + ".*",
                                      "count(*)",
                                      "max(1)",
                                      "1",
                                      "row_number() over ()",
                                      "(select y from u limit 1)",
                                      "upper(a)"};
    for (const char* c : table.columns) {
        items.push_back(c);
        items.push_back(std::string(c) + " as alias_" + c);
        // This and the next two can show the column's own value or one much like it, yet are
        // expressions and not the plain column.
        items.push_back("(" + std::string(c) + ")");
        items.push_back(std::string(c) + " || ''");
        items.push_back("(select " + std::string(c) + " from " + table.name + " limit 1)");
    }
    std::string sql = chance(rng, 15) ? "select distinct " : "select ";
    const int count = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int i = 0; i < count; ++i)
        sql += (i ? ", " : "") + pick(rng, items);
    sql += std::string(" from ") + table.name;
    const std::vector<std::string> where = {
        " where 1", " where " + std::string(table.columns[0]) + " is not null",
        " where rowid in (select id from u)"};
    if (chance(rng, 30))
        sql += pick(rng, where);
    if (chance(rng, 20))
        sql += " group by " + std::string(chance(rng, 50) ? "1" : table.columns[1]);
    if (chance(rng, 10))
        sql += " having count(*) > 0";
    // The right side takes all columns, so a left side of another width is refused: "select a from
    // t union select * from t" sets one column against three.
    if (chance(rng, 15))
        sql += std::string(chance(rng, 50) ? " union all " : " union ") + "select * from " +
               table.name;
    if (chance(rng, 30))
        sql += " order by 1";
    if (chance(rng, 20))
        sql += " limit 3";
    return sql;
}

TEST(StatementProperty, EditableResultsShowOnlyWholeTableRows) {
    test::TempDir dir;
    const std::string path = dir.file("property.mdb");
    // Rows repeat on purpose, so that a wrong key finds more than one: t has ('x', 1) under ids 1
    // and 2, n has two identical rows, and in two neither p nor q is unique alone.
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b INT);"
                  "INSERT INTO t VALUES (1, 'x', 1), (2, 'x', 1), (3, 'y', 2);"
                  "CREATE TABLE u (id INTEGER PRIMARY KEY, y TEXT);"
                  "INSERT INTO u VALUES (1, 'first'), (3, 'third');"
                  "CREATE TABLE n (k INT PRIMARY KEY, m TEXT);"
                  "INSERT INTO n VALUES (NULL, 'same'), (NULL, 'same'), (1, 'one');"
                  "CREATE TABLE w (k TEXT PRIMARY KEY, m TEXT) WITHOUT ROWID;"
                  "INSERT INTO w VALUES ('a', 'm'), ('b', 'm');"
                  "CREATE TABLE two (p INT NOT NULL, q TEXT NOT NULL, r TEXT, PRIMARY KEY (p, q));"
                  "INSERT INTO two VALUES (1, 'a', 'r'), (1, 'b', 'r'), (2, 'a', 'r');");
    Database db = openExisting(path);
    std::mt19937 rng(20261216);  // fixed: the same statements on every run
    int editable = 0, analysed = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string sql = generate(rng);
        StatementShape shape;
        // Only the analysis is inside the try, so an exception from shownRowsProblem is not taken
        // for a refused statement.
        try {
            shape = analyseStatement(db.get(), sql);
        } catch (const std::exception&) {
            continue;  // not a statement the engine takes
        }
        ++analysed;
        if (!shape.target)
            continue;
        ++editable;
        EXPECT_EQ(test::shownRowsProblem(db.get(), shape), "") << sql;
    }
    // The generator must reach both sides of the property to prove anything.
    EXPECT_GT(analysed, 1000);
    // With no target ever set, the loop would check nothing and still pass.
    EXPECT_GT(editable, 100);
    EXPECT_LT(editable, analysed);
}

}  // namespace
}  // namespace tf::ado::sqlite
