#pragma once
// What a statement's rows are: their columns with types and attributes, and, when every row
// can be traced to one row of one table, how to find that row again for a store or delete.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handle.h"
#include "platform/ado/types.h"

namespace tf::ado::sqlite {

// The table behind a statement's rows and how its rows are identified.
struct TableTarget {
    std::string table;                // in the main database
    std::vector<std::string> origin;  // per result column: the table's column ("" for the rowid)
    std::vector<std::size_t> key;     // result columns that identify a row
    std::optional<std::size_t> hiddenRowid;  // result column carrying the rowid, if added
    // How the rowid is named in SQL (a name that no column of the table takes); empty for a
    // table without one, or whose columns take all of its names.
    std::string rowidName;
    // Columns of the table declared as counters that the engine does not number itself: a new
    // row takes the next number after the highest one.
    std::vector<std::string> counters;
};

struct StatementShape {
    Statement statement;  // ready to step; may carry the hidden rowid as its last column
    std::vector<ColumnInfo> columns;
    std::optional<TableTarget> target;  // empty: the rows cannot be changed
    std::string readOnlyReason;         // without a target: why, in words, UTF-8
    // For a plain read of a whole table (no WHERE, ORDER BY, LIMIT or named index) whose rowid
    // is among the columns: the same rows from a rowid on (?1, included), in rowid order, so that
    // the table can be read in short ranges, each a read transaction of its own. Null otherwise.
    Statement ranged;
    std::size_t rangeColumn = 0;  // the column that holds the rowid
};

// Prepares `sql` (its first statement) and works out its shape. Null statement when the text
// holds no statement or one that returns no rows; such a statement is never run.
StatementShape analyseStatement(sqlite3* db, std::string_view sql);

}  // namespace tf::ado::sqlite
