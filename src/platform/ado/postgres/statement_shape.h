#pragma once
// What a statement's rows are on the server: their columns with types and attributes, and,
// when every row is exactly one row of one table with a primary key that the statement shows,
// how to find that row again for a store or delete.

#include <optional>
#include <string>
#include <vector>

#include "column_types.h"
#include "session.h"

namespace tf::ado::postgres {

struct TableTarget {
    std::string table;                // schema and name, quoted
    std::vector<std::string> origin;  // per result column: the table's column, "" for none
    std::vector<Oid> types;           // per result column
    std::vector<ColumnType> columnTypes;
    std::vector<std::size_t> key;  // result columns holding the primary key
};

struct StatementShape {
    bool returnsRows = false;  // false: the statement is never run
    bool query = false;        // a query the server plans: it can be read through a cursor
    std::vector<ColumnInfo> columns;
    std::vector<ColumnType> columnTypes;
    std::optional<TableTarget> target;  // empty: the rows cannot be changed
};

// Asks the server about `sql` without running it: its result columns, its plan, the table's
// catalog entries. A statement that returns no rows or changes data returns no rows here.
StatementShape analyseStatement(Session& session, const std::string& sql);

}  // namespace tf::ado::postgres
