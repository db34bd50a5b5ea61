#include "handle.h"

#include "database_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/system/codepage.h"
#include "platform/system/error_text.h"
#include "platform/system/exception.h"

namespace tf::ado::sqlite {

std::int32_t failureCode(int rc) {
    return static_cast<std::int32_t>(0x80040E00u | static_cast<unsigned>(rc & 0xFF));
}

namespace {

// A file can come from anyone, and its schema (views, triggers, defaults, checks, generated
// columns) runs on this machine whenever the program reads or stores. What it may do is
// bounded here, as SQLite advises for database files of unknown origin.
void distrustSchema(sqlite3* db) {
    // Not even a corrupt-looking write to the schema or to shadow tables.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Views and triggers may use only functions and virtual tables without side effects:
    // no reading this machine's paths through pragma functions, no loading code.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // No other database file is ever opened through this connection.
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // A chain of triggers deeper than this is a loop, not a design.
    sqlite3_limit(db, SQLITE_LIMIT_TRIGGER_DEPTH, 16);
    // Values of a gigabyte built by a trigger would exhaust memory; pictures and documents fit.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 100'000'000);
    // Deeply nested expressions recurse on the stack while they are parsed.
    sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 200);
    // A LIKE pattern's cost grows steeply with its length.
    sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 100);
}

// The system's reason for `error`, as the rest of a sentence: "permission denied".
std::string systemReason(int error) {
    char buffer[256];
    std::string reason = ::strerror_r(error, buffer, sizeof buffer);
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

// The engine's words for a failure on an open file name neither the file nor what to do;
// these say both, in UTF-8, where a person can act on them. Empty where the engine's words
// are enough (a mistake in a statement, a refused value).
std::string whatToDo(int rc, sqlite3* db) {
    const char* path = sqlite3_db_filename(db, "main");
    if (!path || !*path)
        return {};
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    const std::string folder = file.parent_path().string();
    const int extended = sqlite3_extended_errcode(db);
    const int error = sqlite3_system_errno(db);
    const bool denied = error == EACCES || error == EPERM || error == EROFS;
    switch (rc & 0xFF) {
        case SQLITE_CANTOPEN:
            // The file itself is open: what cannot be made is the journal that a store writes
            // beside it.
            if (error == 0)
                return "cannot create the journal beside " + name + " in " + folder;
            return "cannot create the journal beside " + name + " in " + folder + ": " +
                   systemReason(error) + (denied ? "; the folder must be writable" : "");
        case SQLITE_READONLY:
            if (extended == SQLITE_READONLY_DIRECTORY)
                return "cannot create the journal beside " + name + " in " + folder +
                       ": the folder is read-only; it must be writable";
            return name + " in " + folder + " cannot be written: it is open read-only";
        case SQLITE_BUSY:
            return name + " is being written by another program; try again";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return name + " in " + folder +
                   " is damaged; replace it with a copy that is not (a backup), or ask the one "
                   "who sent it for a new one";
        case SQLITE_FULL:
            return "the disk that holds " + name + " in " + folder +
                   " is full; make room on it and try again";
        case SQLITE_IOERR:
            return "reading or writing " + name + " or its journal in " + folder + " failed" +
                   (error ? ": " + systemReason(error) : std::string());
        default:
            return {};
    }
}

}  // namespace

int check(int rc, sqlite3* db, std::string_view file) {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    const char* engine = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // The engine speaks UTF-8 and names tables and columns in it; the user reads the code page.
    // Cut first: in UTF-8 a trailing space or full stop is never part of a wider character.
    std::string text = oleErrorText(engine ? engine : "", failureCode(rc));
    if (file.empty() && db) {
        // The engine's words first, as it said them; then the file and what to do.
        if (std::string more = whatToDo(rc, db); !more.empty())
            text.append(": ").append(more);
    }
    text = codepage::ansiFromUtf8(text);
    if (!file.empty()) {
        // The engine's text says neither which file nor why; the user needs both. The reason
        // comes last, so the error display's closing period follows a word, not a quote.
        // Appended piece by piece: GCC 12 warns falsely about a "..." + string chain here.
        std::string named(1, '"');
        named.append(file).append("\": ").append(text);
        text = std::move(named);
        if (int error = db ? sqlite3_system_errno(db) : 0) {
            char buffer[256];
            text += ": ";
            text += ::strerror_r(error, buffer, sizeof buffer);
        }
    }
    throw EOleException(std::move(text), failureCode(rc));
}

Database openExisting(const std::string& path, std::chrono::milliseconds busyTimeout) {
    std::optional<CheckedFile> checked = requireDatabaseFile(path);
    sqlite3* raw = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty database.
    // No SQLITE_OPEN_URI: the name is a plain file name, whatever it looks like.
    // SQLITE_OPEN_NOMUTEX: the handle's lease orders its users (handle_lease.h).
    const bool readOnly = checked && checked->readOnly();
    int mode = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(path.c_str(), &raw, mode | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(raw);
    check(rc, db.get(), path);
    // The engine opens the path by name once more; it reads nothing before the first statement,
    // so a file put in the checked one's place meanwhile is refused before a byte of it is read.
    if (checked)
        requireSameFile(path, *checked);
    // Closing any descriptor of a file drops every POSIX lock this process holds on it: the
    // checked one goes before the engine takes its first.
    checked.reset();
    sqlite3_extended_result_codes(db.get(), 0);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyTimeout.count()));
    distrustSchema(db.get());
    // A damaged cell is noticed before it is used, not after; and the file is read through
    // ordinary calls, never mapped, so a damaged page cannot fault the process.
    for (const char* pragma : {"PRAGMA cell_size_check = ON", "PRAGMA mmap_size = 0"}) {
        Statement s = prepare(db.get(), pragma);
        while (step(s.get())) {
        }
    }
    return db;
}

Statement prepare(sqlite3* db, std::string_view sql, std::string_view* tail) {
    sqlite3_stmt* raw = nullptr;
    const char* end = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &end);
    Statement s(raw);
    check(rc, db);
    if (tail)
        *tail = sql.substr(static_cast<std::size_t>(end - sql.data()));
    return s;
}

bool step(sqlite3_stmt* s) {
    return check(sqlite3_step(s), sqlite3_db_handle(s)) == SQLITE_ROW;
}

void bind(sqlite3_stmt* s, int index, const DbValueView& v, BoundBytes bytes) {
    sqlite3* db = sqlite3_db_handle(s);
    const auto keep = bytes == BoundBytes::Copied ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (v.kind) {
        case StorageClass::Null:
            check(sqlite3_bind_null(s, index), db);
            break;
        case StorageClass::Integer:
            check(sqlite3_bind_int64(s, index, v.integer), db);
            break;
        case StorageClass::Real:
            check(sqlite3_bind_double(s, index, v.real), db);
            break;
        case StorageClass::Text:
            check(sqlite3_bind_text64(s, index, v.bytes.data(), v.bytes.size(), keep, SQLITE_UTF8),
                  db);
            break;
        case StorageClass::Blob:
            check(sqlite3_bind_blob64(s, index, v.bytes.data(), v.bytes.size(), keep), db);
            break;
    }
}

DbValue columnValue(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            return DbValue::ofInteger(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT:
            return DbValue::ofReal(sqlite3_column_double(s, column));
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            return DbValue::ofText(
                std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, column))));
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_column_blob(s, column));
            return DbValue::ofBlob(
                std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, column))));
        }
        default:
            return DbValue::null();
    }
}

DbValueView columnView(sqlite3_stmt* s, int column) {
    DbValueView v;
    const int type = sqlite3_column_type(s, column);
    switch (type) {
        case SQLITE_INTEGER:
            v.kind = StorageClass::Integer;
            v.integer = sqlite3_column_int64(s, column);
            break;
        case SQLITE_FLOAT:
            v.kind = StorageClass::Real;
            v.real = sqlite3_column_double(s, column);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const bool text = type == SQLITE_TEXT;
            const void* p = text ? static_cast<const void*>(sqlite3_column_text(s, column))
                                 : sqlite3_column_blob(s, column);
            v.kind = text ? StorageClass::Text : StorageClass::Blob;
            v.bytes = std::string_view(p ? static_cast<const char*>(p) : "",
                                       static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
            break;
        }
        default:
            break;
    }
    return v;
}

}  // namespace tf::ado::sqlite
