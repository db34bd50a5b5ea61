/*
 * Creates the demo database with its sample rows, and fills its table up to a wanted size, through
 * SQLite. Each of the two functions opens its own connection and closes it on return or throw, so
 * they share nothing but the file. The table must exist before it can be grown. SQLite's errors
 * come out as std::runtime_error carrying its message.
 */
#include "demo_database.h"

#include <memory>
#include <stdexcept>

#include <sqlite3.h>

namespace tf::demo {
namespace {

struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// The message is copied into a string before SQLite's buffer is freed, since the throw comes
// after.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

}  // namespace

void createDemoDatabase(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Owned before rc is looked at, because SQLite usually hands back a handle even when opening
    // fails, and it must still be closed.
    std::unique_ptr<sqlite3, Close> db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(raw));
    // One transaction around table and rows: if a statement fails, exec throws, the connection
    // closes and SQLite rolls back, leaving no half-filled table.
    exec(db.get(), "BEGIN");
    exec(db.get(), R"sql(
CREATE TABLE "資料表1" (
    "id"       INTEGER PRIMARY KEY AUTOINCREMENT,
    "ab"       TEXT(50),
    "cf"       TEXT(50),
    "amount"   DOUBLE,
    "created"  DATETIME,
    "done"     YESNO NOT NULL DEFAULT 0,
    "notes"    MEMO
);
INSERT INTO "資料表1" ("ab", "cf", "amount", "created", "done", "notes") VALUES
    ('apple',    'red',      1.5,     '2024-01-15 09:30:00', 1, 'first row'),
    ('banana',   'yellow',   2.25,    '2024-02-01 12:00:00', 0, NULL),
    ('cherry',   'dark red', 10,      '2024-02-29 00:00:00', 1, 'leap day'),
    ('蘋果',     '紅色',     3.75,    '2024-03-10 18:45:00', 0, '中文備註'),
    ('香蕉',     '黃色',     0.5,     '2024-04-01 08:00:00', 1, NULL),
    ('date',     'brown',    -4.125,  '2023-12-31 23:59:59', 0, 'last second of 2023'),
    ('elder',    'purple',   1000000, '2024-05-05 05:05:05', 1, NULL),
    ('fig',      'green',    NULL,    NULL,                  0, 'no amount, no date'),
    ('葡萄',     '紫色',     12.5,    '2024-06-18 14:20:00', 1, '葡萄酒'),
    ('grape',    '',         7,       '2024-07-04 00:00:00', 0, ''),
    ('honeydew', 'pale',     99.99,   '2024-08-08 08:08:08', 1, 'multi' || char(13, 10) || 'line'),
    ('西瓜',     '綠色',     42,      '2024-09-09 09:09:09', 0, NULL);
)sql");
    exec(db.get(), "COMMIT");
}

void growDemoTable(const std::string& path, std::int64_t rows) {
    sqlite3* raw = nullptr;
    // Without the CREATE flag a missing file is an error, not a new empty database.
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, Close> db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(raw));
    // Stays null if preparing fails; sqlite3_finalize accepts that. With 12 rows present and 15
    // wanted, n yields 13, 14 and 15; with 15 or more present it yields nothing and no row is
    // added.
    sqlite3_stmt* s = nullptr;
    // One statement: the count is bound, the rows are made by the engine itself.
    rc = sqlite3_prepare_v2(db.get(), R"sql(
WITH RECURSIVE n(i) AS (
    SELECT c + 1 FROM (SELECT count(*) AS c FROM "資料表1") WHERE c < ?1
    UNION ALL SELECT i + 1 FROM n WHERE i < ?1)
INSERT INTO "資料表1" ("ab", "cf", "amount", "created", "done", "notes")
SELECT 'item ' || i, 'colour ' || (i % 97), i * 0.25,
       datetime('2024-01-01', '+' || (i % 100000) || ' minutes'), i % 2,
       CASE WHEN i % 10 = 0 THEN NULL ELSE 'generated row ' || i END
FROM n
)sql",
                            -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_int64(s, 1, rows);
        rc = sqlite3_step(s);
    }
    // Copied before finalizing, which may change the connection's message.
    const std::string message = sqlite3_errmsg(db.get());
    sqlite3_finalize(s);
    // An INSERT that succeeds ends in SQLITE_DONE; a failed prepare also lands here, with its own
    // code.
    if (rc != SQLITE_DONE)
        throw std::runtime_error(message);
}

}  // namespace tf::demo
