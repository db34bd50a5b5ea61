#pragma once
// The property an editable result must have: each of its rows is found again by its key as
// exactly one table row, holding the very values shown. Shared by the generated-statement test
// and the statement fuzzer.

#include <cstddef>
#include <exception>
#include <string>

#include "platform/ado/sqlite/statement_shape.h"

namespace tf::test {

// Steps `shape.statement` (at most `maxRows` rows) and looks every row up by its key. Returns
// "" when every row is one table row with the shown values, else what is wrong. A failure of
// the statement itself while it runs is thrown.
inline std::string shownRowsProblem(sqlite3* db, ado::sqlite::StatementShape& shape,
                                    std::size_t maxRows = static_cast<std::size_t>(-1)) {
    using namespace ado::sqlite;
    const TableTarget& target = *shape.target;
    auto columnName = [&](std::size_t c) {
        return target.hiddenRowid == c ? target.rowidName : quoteIdentifier(target.origin[c]);
    };
    std::string select, where;
    for (std::size_t c = 0; c < target.origin.size(); ++c)
        select += (c ? ", " : "") + columnName(c);
    for (std::size_t k : target.key)
        where += (where.empty() ? "" : " AND ") + columnName(k) + " IS ?";
    Statement find;
    try {
        find = prepare(db, "SELECT " + select + " FROM main." + quoteIdentifier(target.table) +
                               " WHERE " + where);
    } catch (const std::exception& e) {
        return std::string("the lookup by key is refused: ") + e.what();
    }
    sqlite3_stmt* rows = shape.statement.get();
    for (std::size_t row = 0; row < maxRows && step(rows); ++row) {
        sqlite3_reset(find.get());
        int i = 1;
        for (std::size_t k : target.key)
            bind(find.get(), i++, columnValue(rows, static_cast<int>(k)).view());
        int found = 0;
        while (step(find.get())) {
            ++found;
            for (std::size_t c = 0; c < target.origin.size(); ++c)
                if (!(columnValue(find.get(), static_cast<int>(c)) ==
                      columnValue(rows, static_cast<int>(c))))
                    return "row " + std::to_string(row) + ", column " + std::to_string(c) +
                           ": shows another value than its table row holds";
        }
        if (found != 1)
            return "row " + std::to_string(row) + " is " + std::to_string(found) +
                   " table rows, not one";
    }
    return {};
}

}  // namespace tf::test
