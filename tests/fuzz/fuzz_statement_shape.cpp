// The statement analysis takes any text against a fixed schema. Whenever it marks a result
// editable, every row it shows must be found again by its key as exactly one table row that
// holds the very values shown. Text the engine refuses is fine; nothing is ever written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ado/sqlite/statement_shape.h"
#include "platform/system/exception.h"
#include "support/shown_rows_check.h"

namespace {

using namespace tf::ado::sqlite;

// Keys of every sort: the rowid under another name, a nullable key holding NULL twice, a table
// without rowid, a composite key, and a view that can never be changed.
constexpr const char* kSchema =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b INT);"
    "INSERT INTO t VALUES (1, 'x', 1), (2, 'x', 1), (3, 'y', 2), (4, NULL, NULL);"
    "CREATE TABLE u (id INTEGER PRIMARY KEY, y TEXT);"
    "INSERT INTO u VALUES (1, 'first'), (3, 'third');"
    "CREATE TABLE n (k INT PRIMARY KEY, m TEXT);"
    "INSERT INTO n VALUES (NULL, 'same'), (NULL, 'same'), (1, 'one'), (2, 'same');"
    "CREATE TABLE w (k TEXT PRIMARY KEY, m TEXT) WITHOUT ROWID;"
    "INSERT INTO w VALUES ('a', 'm'), ('b', 'm'), ('C', NULL);"
    "CREATE TABLE two (p INT NOT NULL, q TEXT NOT NULL, r TEXT, PRIMARY KEY (p, q));"
    "INSERT INTO two VALUES (1, 'a', 'r'), (1, 'b', 'r'), (2, 'a', 'r');"
    "CREATE TABLE plain (v TEXT, rowid_ TEXT);"
    "INSERT INTO plain VALUES ('same', 'r'), ('same', 'r');"
    "CREATE VIEW tv AS SELECT id, a FROM t WHERE b = 1;";

// How much work one input may cost the engine: callbacks of every 1,000 instructions.
constexpr int kProgressCallbacks = 2000;
int progress = 0;

int stopLongRuns(void*) {
    return ++progress > kProgressCallbacks;
}

sqlite3* database() {
    static Database db = [] {
        sqlite3* raw = nullptr;
        // In memory only: no file exists that a statement could change.
        if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            std::abort();
        Database owned(raw);
        // No other database can be attached or created, no extension loaded, no schema edited.
        sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
        sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, 1 << 20);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        if (sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_progress_handler(raw, 1000, stopLongRuns, nullptr);
        return owned;
    }();
    return db.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sqlite3* db = database();
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    progress = 0;
    StatementShape shape;
    try {
        shape = analyseStatement(db, sql);
    } catch (const tf::Exception&) {
        return 0;  // not a statement the engine takes
    }
    if (shape.statement && !sqlite3_stmt_readonly(shape.statement.get()))
        std::abort();  // a statement that writes must never be handed out to run
    if (!shape.target)
        return 0;
    if (shape.columns.size() != shape.target->origin.size())
        std::abort();
    std::string problem;
    try {
        problem = tf::test::shownRowsProblem(db, shape, 100);
    } catch (const tf::Exception&) {
        return 0;  // the statement failed while running (a runtime error, or too long a run)
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "%.*s\n%s\n", static_cast<int>(size), sql.data(), problem.c_str());
        std::abort();
    }
    return 0;
}
