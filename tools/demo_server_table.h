#pragma once
// The demo table on a PostgreSQL server: 資料表1 with the same columns and rows as the demo
// database file, in the server's own types.

#include <string>

namespace tf::demo {

// Creates the table through the libpq connection string or URI `conninfo`; false when it
// exists already (it is left as it is). Throws std::runtime_error with the server's message.
bool createDemoServerTable(const std::string& conninfo);

}  // namespace tf::demo
