/*
 * Decides from a statement's tokens alone whether it is a plain SELECT over one table, and records
 * its result items and where its FROM clause lies. matchSimpleSelect refuses set keywords first,
 * then cuts the item list at top-level commas for classify and hands the FROM tokens to
 * singleTable. An empty qualifier from singleTable means no match.
 */
#include "select_form.h"

#include <algorithm>
#include <span>

#include "sql_tokens.h"

namespace tf::ado::sqlite {
namespace {

using Tokens = std::span<const SqlToken>;

// Keywords that make a row stand for several table rows, or for none, wherever they appear
// outside parentheses.
bool isSetKeyword(const SqlToken& t) {
    for (const char* k :
         {"distinct", "group", "having", "window", "union", "intersect", "except", "values"})
        if (t.isWord(k))
            return true;
    return false;
}

bool endsFromClause(const SqlToken& t) {
    return t.depth == 0 && (t.isWord("where") || t.isWord("order") || t.isWord("limit"));
}

SimpleSelect::Item classify(Tokens item) {
    if (item.size() == 1 && item[0].is('*'))
        return SimpleSelect::Item::Star;
    if (item.size() == 3 && item[0].isName() && item[1].is('.') && item[2].is('*'))
        return SimpleSelect::Item::Star;
    // A dotted name of one to three parts ...
    std::size_t i = 0;
    if (i >= item.size() || !item[i].isName())
        return SimpleSelect::Item::Other;
    ++i;
    // Takes at most two more name parts: for main.t.c, i goes from 1 to 3 to 5.
    for (int parts = 1; parts < 3 && i + 1 < item.size() && item[i].is('.') && item[i + 1].isName();
         ++parts)
        i += 2;
    // ... then an alias, with or without AS.
    if (i < item.size() && item[i].isWord("as"))
        ++i;
    if (i < item.size() && item[i].isName())
        ++i;
    // Tokens left over mean an expression: a + 1 stops at the plus sign.
    return i == item.size() ? SimpleSelect::Item::Column : SimpleSelect::Item::Other;
}

// FROM [main.]table [[AS] alias] [INDEXED BY index | NOT INDEXED]; the name the statement's
// columns use for the table, empty when the clause is anything else. `table` is the name after
// FROM, unquoted.
std::string singleTable(Tokens from, std::string& table) {
    std::size_t i = 0;
    if (i >= from.size() || !from[i].isName())
        return {};
    std::string_view name = from[i].text;
    table = unquoteName(from[i]);
    ++i;
    if (i + 1 < from.size() && from[i].is('.') && from[i + 1].isName()) {
        // A bare MAIN matches in any case, a quoted one only in lower case; any other schema is
        // refused.
        if (unquoteName(from[i - 1]) != "main" && !from[i - 1].isWord("main"))
            return {};
        name = from[i + 1].text;
        table = unquoteName(from[i + 1]);
        i += 2;
    }
    if (i < from.size() && from[i].isWord("as"))
        ++i;
    // Bare INDEXED and NOT begin the index clause, so they are not taken as an alias.
    if (i < from.size() && from[i].isName() && !from[i].isWord("indexed") &&
        !from[i].isWord("not")) {
        name = from[i].text;
        ++i;
    }
    if (i + 2 < from.size() && from[i].isWord("indexed") && from[i + 1].isWord("by") &&
        from[i + 2].isName())
        i += 3;
    else if (i + 1 < from.size() && from[i].isWord("not") && from[i + 1].isWord("indexed"))
        i += 2;
    // A join fails here: in FROM a JOIN b, JOIN is taken as the alias and b is left over.
    return i == from.size() ? std::string(name) : std::string();
}

}  // namespace

std::optional<SimpleSelect> matchSimpleSelect(std::string_view sql) {
    const std::vector<SqlToken> all = tokenizeSql(sql);
    Tokens tokens(all);
    if (tokens.empty() || !tokens[0].isWord("select"))
        return std::nullopt;
    for (const SqlToken& t : tokens) {
        // OVER is refused at every depth, the other keywords only outside parentheses, so
        // count(DISTINCT x) gets past this loop.
        if (t.isWord("over") || (t.depth == 0 && isSetKeyword(t)))
            return std::nullopt;
    }
    std::size_t i = 1;
    if (i < tokens.size() && tokens[i].isWord("all"))
        ++i;

    SimpleSelect form;
    std::size_t itemStart = i;
    for (; i < tokens.size(); ++i) {
        const SqlToken& t = tokens[i];
        if (t.depth != 0)
            continue;
        // This FROM cannot be the tail of IS DISTINCT FROM, because a top-level DISTINCT was
        // refused above.
        if (t.is(',') || t.isWord("from")) {
            if (i == itemStart)
                return std::nullopt;
            form.items.push_back(classify(tokens.subspan(itemStart, i - itemStart)));
            itemStart = i + 1;
        }
        if (t.isWord("from"))
            break;
    }
    if (i >= tokens.size())
        return std::nullopt;  // no FROM: the rows come from no table
    form.fromOffset = tokens[i].offset;

    std::size_t fromEnd = i + 1;
    while (fromEnd < tokens.size() && !endsFromClause(tokens[fromEnd]))
        ++fromEnd;
    const Tokens from = tokens.subspan(i + 1, fromEnd - i - 1);
    form.qualifier = singleTable(from, form.table);
    // A non-empty qualifier also means that from holds a token, which from.back() needs below.
    if (form.qualifier.empty())
        return std::nullopt;
    // With nothing after FROM, this is the end of the last token, so text added there does not
    // land inside a trailing comment. SELECT a FROM t gives 15.
    form.fromEndOffset = fromEnd < tokens.size() ? tokens[fromEnd].offset
                                                 : from.back().offset + from.back().text.size();
    form.plain = fromEnd == tokens.size() &&
                 std::none_of(from.begin(), from.end(),
                              [](const SqlToken& t) { return t.isWord("indexed"); });
    return form;
}

}  // namespace tf::ado::sqlite
