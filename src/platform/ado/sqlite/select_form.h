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
        qualifier;  // how the statement names the table: its alias, else its name, as written
    std::size_t fromOffset;  // where the top-level FROM begins in the text
};

std::optional<SimpleSelect> matchSimpleSelect(std::string_view sql);

}  // namespace tf::ado::sqlite
