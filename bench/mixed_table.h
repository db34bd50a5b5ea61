#pragma once
// The benchmarks' large table: five mixed columns (a key, a text, a real, a date, an integer)
// in a table named bench, made once in the temporary folder and kept between runs.

#include <filesystem>
#include <string>

#include <sqlite3.h>

namespace bench {

// The file holding a table of `rows` rows.
inline std::string mixedTable(int rows) {
    namespace fs = std::filesystem;
    // Built by appending: GCC 12 at -O3 flags "literal" + string with a false -Wrestrict.
    const std::string count = std::to_string(rows);
    std::string name = "tableform-bench-";
    name.append(count).append(".db");
    const std::string path = (fs::temp_directory_path() / name).string();
    if (fs::exists(path))
        return path;
    std::string sql =
        "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
        "CREATE TABLE bench (id INTEGER PRIMARY KEY, name TEXT(40), price DOUBLE,"
        " created DATETIME, qty INT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ";
    sql.append(count).append(
        ") INSERT INTO bench SELECT i, 'item number ' || i, i * 0.25,"
        " printf('2024-%02d-%02d %02d:%02d:%02d', i % 12 + 1, i % 28 + 1, i % 24, i % 60, i % 60),"
        " i % 1000 FROM n;");
    std::string part = path;
    part.append(".part");
    sqlite3* db = nullptr;
    sqlite3_open(part.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    fs::rename(part, path);
    return path;
}

}  // namespace bench
