#pragma once
// The demo database: the table 資料表1 with an auto-increment key, ab and cf as TEXT(50), and a
// number, a date, a yes/no and a memo column, with a dozen rows.

#include <string>

namespace tf::demo {

// Creates the demo table in `path` (made when missing); throws std::runtime_error on failure,
// also when the table exists already.
void createDemoDatabase(const std::string& path);

}  // namespace tf::demo
