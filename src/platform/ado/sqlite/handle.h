#pragma once
// Owned SQLite handles, and the one place where SQLite result codes become exceptions.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "platform/ado/handle_lease.h"
#include "platform/ado/sql_names.h"
#include "platform/system/dbvalue.h"

namespace tf::ado::sqlite {

using ado::quoteIdentifier;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
// A connection's handle, shared by its reader and its writer (threading: handle_lease.h).
using DatabaseKeeper = HandleKeeper<sqlite3, CloseDatabase>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Throws an EOleException with the engine's description, in the user's code page, unless `rc`
// is one of the codes that mean success (SQLITE_OK, SQLITE_ROW, SQLITE_DONE). Returns `rc`
// otherwise. A failure to open `file` (in the user's code page) names it and the system's
// reason. A failure on the open file that a person can act on (its folder not writable, a
// lock held by another program, damage, a full disk) adds, after the engine's words, the
// file's name and folder, the system's reason where there is one, and what to do.
int check(int rc, sqlite3* db, std::string_view file = {});

// A failure code in the runtime's numbering for SQLite's result code `rc`.
std::int32_t failureCode(int rc);

// How long a store waits for another program's write lock before it gives up, unless the
// connection string says otherwise.
inline constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

// Opens an existing file read-write (read-only when the file allows no writing); never
// creates one. The file's schema is not trusted: its views and triggers may use no function
// with side effects, no other database is attached, and sizes and depths are bounded.
Database openExisting(const std::string& path,
                      std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);

// Prepares the first statement of `sql`; `tail` receives the rest. Null for an empty text.
Statement prepare(sqlite3* db, std::string_view sql, std::string_view* tail = nullptr);

// Steps once; true while a row is available.
bool step(sqlite3_stmt* s);

// Bytes are copied, unless the caller keeps them in place until the statement is reset
// (UntilReset), which spares a copy of every text on a hot path.
enum class BoundBytes { Copied, UntilReset };
void bind(sqlite3_stmt* s, int index, const DbValueView& value,
          BoundBytes bytes = BoundBytes::Copied);
DbValue columnValue(sqlite3_stmt* s, int column);
// The same without a copy: valid until the statement steps, resets or is finalized.
DbValueView columnView(sqlite3_stmt* s, int column);

}  // namespace tf::ado::sqlite
