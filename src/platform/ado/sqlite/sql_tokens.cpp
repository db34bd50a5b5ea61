/*
 * Splits SQL text into tokens in one pass, skipping white space and comments and stopping at the
 * first top-level semicolon. Each token records its byte offset and the parentheses open around
 * it, which lets callers tell outer clauses from nested ones. Token texts are views into the
 * input, so the input must outlive them; unquoteName returns a copy. Unterminated quotes and
 * comments run to the end of the text rather than fail.
 */
#include "sql_tokens.h"

#include <cassert>

#include "platform/system/ascii.h"

namespace tf::ado::sqlite {
namespace {

bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Bytes of 0x80 and above are part of identifiers, as in the engine: names may be 資料表1.
bool isIdChar(unsigned char c) {
    // The parameter is unsigned because plain char may be signed, and the test for 0x80 would then
    // never hold.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c >= 0x80;
}

// Index just past a quoted run that starts at `i` with `open` and ends with `close`; a doubled
// closing quote stays inside. An unterminated run takes the rest of the text.
std::size_t skipQuoted(std::string_view s, std::size_t i, char close) {
    for (++i; i < s.size(); ++i) {
        if (s[i] != close)
            continue;
        // A bracketed name has no doubled form and ends at its first closing bracket, while
        // 'it''s' stays one run.
        if (close != ']' && i + 1 < s.size() && s[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

}  // namespace

bool SqlToken::isWord(std::string_view keyword) const {
    if (kind != Kind::Word || text.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Only A to Z are folded, so the result does not depend on the locale and other bytes must
        // match exactly.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        char k = keyword[i];
        if (k >= 'A' && k <= 'Z')
            k = static_cast<char>(k - 'A' + 'a');
        if (c != k)
            return false;
    }
    return true;
}

std::vector<SqlToken> tokenizeSql(std::string_view s) {
    std::vector<SqlToken> tokens;
    int depth = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            continue;
        }
        const std::size_t start = i;
        SqlToken::Kind kind = SqlToken::Kind::Operator;
        if (c == '\'') {
            kind = SqlToken::Kind::Literal;
            i = skipQuoted(s, i, '\'');
        } else if (c == '"' || c == '`' || c == '[') {
            kind = SqlToken::Kind::Quoted;
            i = skipQuoted(s, i, c == '[' ? ']' : static_cast<char>(c));
        } else if ((c == 'x' || c == 'X') && i + 1 < s.size() && s[i + 1] == '\'') {
            // Tested before the identifier branch, which would take the x as a word of its own.
            kind = SqlToken::Kind::Literal;
            i = skipQuoted(s, i + 1, '\'');
        } else if (isAsciiDigit(static_cast<char>(c)) ||
                   (c == '.' && i + 1 < s.size() && isAsciiDigit(s[i + 1]))) {
            kind = SqlToken::Kind::Literal;
            // Digits, a fraction, an exponent with its sign, hex digits and separators.
            while (i < s.size()) {
                const auto d = static_cast<unsigned char>(s[i]);
                // A sign continues the number only after an exponent's e: 1e-5 is one token, but
                // 0x1e+2 is three, because e is a hex digit there.
                if (isIdChar(d) || d == '.')
                    ++i;
                else if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E') &&
                         !(s[start] == '0' && start + 1 < s.size() &&
                           (s[start + 1] == 'x' || s[start + 1] == 'X')))
                    ++i;
                else
                    break;
            }
        } else if (isIdChar(c)) {
            kind = SqlToken::Kind::Word;
            while (i < s.size() && isIdChar(static_cast<unsigned char>(s[i])))
                ++i;
        } else if (c == '?' || c == ':' || c == '@' || c == '$') {
            kind = SqlToken::Kind::Parameter;
            ++i;
            while (i < s.size() && isIdChar(static_cast<unsigned char>(s[i])))
                ++i;
        } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == ';' || c == '*') {
            kind = SqlToken::Kind::Punct;
            ++i;
        } else {
            // Operators of one or two characters; a lone unknown byte is one too.
            ++i;
            static constexpr std::string_view kTwo[] = {
                "||", "<=", ">=", "==", "!=", "<>", "<<", ">>", "->"};
            for (std::string_view two : kTwo)
                if (s.substr(start, 2) == two) {
                    i = start + 2;
                    // The three-character ->> is reached by extending -> here.
                    if (two == "->" && i < s.size() && s[i] == '>')
                        ++i;
                    break;
                }
        }
        // Leaves before the token is stored, so the ending semicolon is not in the result.
        if (kind == SqlToken::Kind::Punct && c == ';' && depth == 0)
            break;
        // Depth drops before a closing parenthesis is stored and rises after an opening one, so
        // both carry the outer depth: the tokens of count(*) get 0, 0, 1, 0. An unmatched closing
        // one leaves it at 0.
        if (kind == SqlToken::Kind::Punct && c == ')' && depth > 0)
            --depth;
        tokens.push_back({kind, s.substr(start, i - start), start, depth});
        if (kind == SqlToken::Kind::Punct && c == '(')
            ++depth;
    }
    return tokens;
}

std::string unquoteName(const SqlToken& token) {
    assert(token.isName());
    if (token.kind == SqlToken::Kind::Word)
        return std::string(token.text);
    std::string_view inner = token.text.substr(1);
    const char close = token.text[0] == '[' ? ']' : token.text[0];
    // An unterminated name may have no closing quote to remove.
    if (!inner.empty() && inner.back() == close)
        inner.remove_suffix(1);
    std::string name;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        name += inner[i];
        // Of a doubled quote the first is kept and the second skipped: "a""b" gives a"b.
        if (close != ']' && inner[i] == close && i + 1 < inner.size() && inner[i + 1] == close)
            ++i;
    }
    return name;
}

}  // namespace tf::ado::sqlite
