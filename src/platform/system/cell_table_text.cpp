/*
 * Writes rows of cells as tab-separated text or as an HTML table, and reads the tab-separated form
 * back. Writing goes cell by cell through the two append functions, which add to a string the
 * caller owns. Reading is one pass that tries a quoted cell first and falls back to a plain one,
 * so no input is refused. Nothing here converts between code pages: htmlTable declares UTF-8, so
 * its cells must already be in it.
 */
#include "cell_table_text.h"

namespace tf::cell_table {
namespace {

bool needsQuotes(std::string_view cell) {
    return cell.find_first_of("\t\r\n\"") != std::string_view::npos;
}

bool lineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Past one line end at `at` (CRLF counts once).
std::size_t skipLineEnd(std::string_view text, std::size_t at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return at + 2;
    return at + 1;
}

// A quoted cell from the quote at `at`: its text and the position after the closing quote, or
// false when the quote never closes.
bool readQuoted(std::string_view text, std::size_t at, std::string& cell, std::size_t& end) {
    std::string value;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            value += text[i];
            continue;
        }
        // Two quotes in a row are one quote of the text: "a""b" in quotes reads as a"b, and the
        // lone quote after b closes the cell.
        if (i + 1 < text.size() && text[i + 1] == '"') {
            value += '"';
            ++i;
            continue;
        }
        cell = std::move(value);
        end = i + 1;
        return true;
    }
    return false;
}

}  // namespace

void appendCell(std::string& out, std::string_view cell) {
    if (!needsQuotes(cell)) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string tabSeparated(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                out += '\t';
            appendCell(out, row[i]);
        }
        out += '\n';
    }
    return out;
}

void appendHtmlCell(std::string& out, std::string_view cell) {
    out += "<td>";
    for (std::size_t i = 0; i < cell.size(); ++i) {
        // Each character is escaped once as it is copied, so the ampersands of the entities
        // written here are not escaped again.
        switch (const char c = cell[i]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                // CRLF is one line break and gives one <br>; a lone CR gives one as well.
                if (i + 1 < cell.size() && cell[i + 1] == '\n')
                    ++i;
                out += "<br>";
                break;
            case '\n':
                out += "<br>";
                break;
            default:
                out += c;
        }
    }
    out += "</td>";
}

std::string htmlTable(const std::vector<Row>& rows) {
    std::string out(kHtmlStart);
    for (const Row& row : rows) {
        out += "<tr>";
        for (const std::string& cell : row)
            appendHtmlCell(out, cell);
        out += "</tr>";
    }
    out += kHtmlEnd;
    return out;
}

std::vector<Row> parseTabSeparated(std::string_view text) {
    std::vector<Row> rows;
    if (text.empty())
        return rows;
    Row row;
    std::size_t i = 0;
    // Each turn reads one cell. A tab always promises another, so "a" and a tab at the end of the
    // text give two cells, the second empty.
    for (;;) {
        std::string cell;
        std::size_t end = i;
        bool quoted = i < text.size() && text[i] == '"' && readQuoted(text, i, cell, end);
        // A cell such as "ab"c gives abc. With an opening quote that never closes, `end` is still
        // at the cell's start and the quote stays in the text.
        if (quoted) {
            // Text after the closing quote and before the cell's end belongs to the cell.
            while (end < text.size() && text[end] != '\t' && !lineEnd(text[end]))
                cell += text[end++];
        } else {
            while (end < text.size() && text[end] != '\t' && !lineEnd(text[end]))
                ++end;
            cell.assign(text.substr(i, end - i));
        }
        row.push_back(std::move(cell));
        if (end >= text.size()) {
            rows.push_back(std::move(row));
            break;
        }
        if (text[end] == '\t') {
            i = end + 1;
            continue;
        }
        // The next row is most likely as wide: its cells then take one allocation.
        const std::size_t width = row.size();
        rows.push_back(std::move(row));
        // The row was moved from, so it gets a fresh value before it is filled again.
        row = Row();
        row.reserve(width);
        // A line end that closes the text starts no new row, but an empty line does: "a" with one
        // line feed is one row, with two it is two, the second holding one empty cell.
        i = skipLineEnd(text, end);
        if (i >= text.size())
            break;  // the last line's own end
    }
    return rows;
}

}  // namespace tf::cell_table
