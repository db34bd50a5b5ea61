#pragma once
// The demo database: the table 資料表1 with an auto-increment key, ab and cf as TEXT(50), and a
// number, a date, a yes/no and a memo column, with a dozen rows.

#include <cstdint>
#include <string>

namespace tf::demo {

// Creates the demo table in `path` (made when missing); throws std::runtime_error on failure,
// also when the table exists already.
void createDemoDatabase(const std::string& path);

// Adds generated rows to the demo table until it holds `rows` rows, for trying the program on
// a large table; each row differs, and every tenth has empty values.
void growDemoTable(const std::string& path, std::int64_t rows);

}  // namespace tf::demo
