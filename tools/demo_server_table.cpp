/*
 * Connects to a PostgreSQL server through libpq, looks for the demo table, and creates and fills
 * it in one transaction when it is missing. Connection and results sit in unique_ptr, so a throw
 * at any step still frees them. Failures leave as std::runtime_error carrying libpq's message.
 */
#include "demo_server_table.h"

#include <memory>
#include <stdexcept>

#include <libpq-fe.h>

namespace tf::demo {
namespace {

struct Finish {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct Clear {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, Clear>;

// PQexec may return null, which PQresultStatus reports as a fatal error, so one status check
// covers both cases. The error text is read from `conn`, which must still be open here.
Result exec(PGconn* conn, const char* sql) {
    Result r(PQexec(conn, sql));
    auto status = PQresultStatus(r.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(PQerrorMessage(conn));
    return r;
}

}  // namespace

bool createDemoServerTable(const std::string& conninfo) {
    // The final 1 lets libpq expand "dbname" as a whole connection string or URI. client_encoding
    // comes after it and so overrides any encoding given there; the literals below need UTF-8.
    const char* keywords[] = {"dbname", "client_encoding", nullptr};
    const char* values[] = {conninfo.c_str(), "UTF8", nullptr};
    std::unique_ptr<PGconn, Finish> conn(PQconnectdbParams(keywords, values, 1));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    PQsetNoticeProcessor(
        conn.get(), [](void*, const char*) {}, nullptr);
    // to_regclass gives NULL for an unknown table where a cast to regclass would raise an error.
    // It searches the connection's search_path.
    Result exists = exec(conn.get(), R"(SELECT to_regclass('"資料表1"') IS NOT NULL)");
    if (PQgetvalue(exists.get(), 0, 0)[0] == 't')
        return false;
    // PQexec stops at the first failing statement, so COMMIT is not reached and closing the
    // connection rolls everything back.
    exec(conn.get(), R"sql(
BEGIN;
CREATE TABLE "資料表1" (
    "id"       serial PRIMARY KEY,
    "ab"       varchar(50),
    "cf"       varchar(50),
    "amount"   double precision,
    "created"  timestamp,
    "done"     boolean NOT NULL DEFAULT false,
    "notes"    text
);
INSERT INTO "資料表1" ("ab", "cf", "amount", "created", "done", "notes") VALUES
    ('apple',    'red',      1.5,     '2024-01-15 09:30:00', true,  'first row'),
    ('banana',   'yellow',   2.25,    '2024-02-01 12:00:00', false, NULL),
    ('cherry',   'dark red', 10,      '2024-02-29 00:00:00', true,  'leap day'),
    ('蘋果',     '紅色',     3.75,    '2024-03-10 18:45:00', false, '中文備註'),
    ('香蕉',     '黃色',     0.5,     '2024-04-01 08:00:00', true,  NULL),
    ('date',     'brown',    -4.125,  '2023-12-31 23:59:59', false, 'last second of 2023'),
    ('elder',    'purple',   1000000, '2024-05-05 05:05:05', true,  NULL),
    ('fig',      'green',    NULL,    NULL,                  false, 'no amount, no date'),
    ('葡萄',     '紫色',     12.5,    '2024-06-18 14:20:00', true,  '葡萄酒'),
    ('grape',    '',         7,       '2024-07-04 00:00:00', false, ''),
    ('honeydew', 'pale',     99.99,   '2024-08-08 08:08:08', true,  E'multi\r\nline'),
    ('西瓜',     '綠色',     42,      '2024-09-09 09:09:09', false, NULL);
COMMIT;
)sql");
    return true;
}

}  // namespace tf::demo
