#pragma once
// Recognises the one form of statement whose every row is exactly one row of one table:
//
//   SELECT [ALL] item, ... FROM [main.]table [[AS] alias] [INDEXED BY index | NOT INDEXED]
//          [WHERE ...] [ORDER BY ...] [LIMIT ...]
//
// with no DISTINCT, grouping, HAVING, window or compound part anywhere at the top level and no
// window function anywhere. Anything else is not this form, and its rows are never changed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tf::ado::sqlite {

struct SimpleSelect {
    enum class Item {
        Star,    // * or table.*: the table's columns
        Column,  // [[schema.]table.]column [[AS] alias]: a column taken as it is
        Other,   // an expression, a function, a subquery, a literal...
    };
    std::vector<Item> items;
    std::string
        qualifier;      // how the statement names the table: its alias, else its name, as written
    std::string table;  // the name after FROM, unquoted (a table or a view)
    std::size_t fromOffset;  // where the top-level FROM begins in the text
    // Where the FROM clause ends: the end of the statement when nothing follows it, else the
    // WHERE, ORDER BY or LIMIT that does. `plain`: nothing follows it, and no index is named
    // (INDEXED BY, NOT INDEXED): a read of the whole table in the engine's own order.
    std::size_t fromEndOffset = 0;
    bool plain = false;
};

std::optional<SimpleSelect> matchSimpleSelect(std::string_view sql);

}  // namespace tf::ado::sqlite
