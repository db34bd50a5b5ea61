// A plain read of a whole table in the file goes in short ranges: between two of them the file
// is nobody's, so another program writes at once while the rest is still to be read, and its
// change shows where the range that holds it is read. A statement of any other form keeps one
// read from its first row to its last, which holds the file until its end.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/ado/connection_string.h"
#include "platform/ado/provider.h"
#include "platform/ado/row_source.h"
#include "support/temp_dir.h"

namespace tf::ado {
namespace {

constexpr int kRows = 5000;

struct Case {
    const char* sql;
    bool ranged;
};

const Case kCases[] = {
    {"select * from 資料表1", true},
    {"SELECT ab, t.id AS n FROM main.\"資料表1\" AS t;", true},
    {"select cf from 資料表1", true},  // no key shown: the hidden rowid carries the ranges
    {"select * from 資料表1 order by id", false},
    {"select * from 資料表1 where id > 0", false},
    {"select * from 資料表1 limit 100000", false},
    {"select * from 資料表1 not indexed", false},
    {"select * from v", false},  // a view over the table
};

// Another program's write with no wait of its own: the engine's word, "" when it went through.
std::string otherProgramWrites(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2("1234.mdb", &db, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string said = rc == SQLITE_OK ? "" : (error ? error : "failed");
    sqlite3_free(error);
    sqlite3_close(db);
    return said;
}

TEST(RangedRead, AnotherProgramWritesWhileTheRestIsToBeRead) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sql);
        const test::TempDir dir(true);
        test::execSql("1234.mdb",
                      "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(kRows) +
                          ") INSERT INTO 資料表1 SELECT i, 'a' || i, 'c' || i FROM n;"
                          "CREATE VIEW v AS SELECT * FROM 資料表1;");
        auto connection = makeProvider("Microsoft.Jet.OLEDB.4.0")
                              ->connect(ConnectionString::parse("Data Source=1234.mdb"));
        std::unique_ptr<Recordset> rows = connection->openRecordset(c.sql);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->recordCount(), kFirstRows);
        ASSERT_TRUE(rows->reading());
        EXPECT_EQ(rows->storesWaitForRead(), !c.ranged);
        // The first rows are held; the rest is read once the thread starts. Meanwhile:
        const std::string said = otherProgramWrites(
            "UPDATE 資料表1 SET ab = 'changed', cf = 'changed' WHERE id = 3000;"
            "INSERT INTO 資料表1 (ab, cf) VALUES ('added', 'added')");
        if (!c.ranged) {
            EXPECT_EQ(said, "database is locked");
            continue;
        }
        EXPECT_EQ(said, "");
        rows->readToEnd();
        ASSERT_EQ(rows->recordCount(), static_cast<std::size_t>(kRows + 1));
        // The text column shown: ab, or cf where it is the only one.
        const std::size_t text = rows->columns().size() == 3 ? 1 : 0;
        std::set<std::string> seen;
        for (std::size_t r = 0; r < rows->recordCount(); ++r)
            seen.insert(std::string(rows->value(r, text).bytes));
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRows + 1));  // each row once
        EXPECT_EQ(seen.count("changed"), 1u);
        EXPECT_EQ(seen.count("a3000") + seen.count("c3000"), 0u);
        EXPECT_EQ(std::string(rows->value(kRows, text).bytes), "added");  // in its range, last
    }
}

// Rowids at both ends of their range, and on both sides of zero, are each read once.
TEST(RangedRead, TheSmallestAndTheLargestRowidAreRead) {
    const test::TempDir dir(true);
    test::execSql("1234.mdb",
                  "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT);"
                  "INSERT INTO 資料表1 VALUES (-9223372036854775808, 'first'), (-1, 'minus one'),"
                  " (0, 'zero'), (9223372036854775807, 'last');");
    auto connection = makeProvider("Microsoft.Jet.OLEDB.4.0")
                          ->connect(ConnectionString::parse("Data Source=1234.mdb"));
    std::unique_ptr<Recordset> rows = connection->openRecordset("select * from 資料表1");
    ASSERT_TRUE(rows);
    EXPECT_FALSE(rows->reading());
    std::string seen;
    for (std::size_t r = 0; r < rows->recordCount(); ++r)
        seen += std::string(rows->value(r, 1).bytes) + ";";
    EXPECT_EQ(seen, "first;minus one;zero;last;");
}

}  // namespace
}  // namespace tf::ado
