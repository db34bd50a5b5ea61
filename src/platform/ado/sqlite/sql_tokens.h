#pragma once
// A lexer for SQLite's SQL text, enough to see a statement's top-level structure: which
// keywords stand outside parentheses, where the result columns and the FROM clause are.
// Comments and white space are skipped; nothing is validated (the engine does that).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tf::ado::sqlite {

struct SqlToken {
    enum class Kind {
        Word,       // a bare keyword or identifier
        Quoted,     // "name", [name] or `name`: always an identifier
        Literal,    // 'text', a number, x'blob'
        Parameter,  // ?, ?1, :name, @name, $name
        Punct,      // one of ( ) , . ; *
        Operator,   // anything else: = <> || - + / ...
    };
    Kind kind;
    std::string_view text;  // as written, quotes included
    std::size_t offset;     // in the statement's text
    int depth;              // parentheses open before this token

    bool isWord(std::string_view keyword) const;  // a bare word, compared without case
    bool is(char punct) const {
        return kind == Kind::Punct && text.size() == 1 && text[0] == punct;
    }
    bool isName() const { return kind == Kind::Word || kind == Kind::Quoted; }
};

// The tokens of the first statement of `sql` (up to a top-level ';').
std::vector<SqlToken> tokenizeSql(std::string_view sql);

// The identifier a Word or Quoted token names, quotes removed and doubled quotes undone.
std::string unquoteName(const SqlToken& token);

}  // namespace tf::ado::sqlite
