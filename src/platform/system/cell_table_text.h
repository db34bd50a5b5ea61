#pragma once
// Rows of cells as the text that spreadsheets put on and take from the clipboard: one row a
// line, cells separated by tabs. A cell holding a tab, a line break or a double quote is put in
// double quotes with its quotes doubled, so that it reads back whole; every other cell goes as
// it is. The HTML form is a plain table, for programs that prefer it.
//
// Texts are bytes in any code page that keeps ASCII as it is (UTF-8, the ANSI code pages):
// only tabs, line breaks, quotes and the HTML specials are looked at.

#include <string>
#include <string_view>
#include <vector>

namespace tf::cell_table {

using Row = std::vector<std::string>;

// Appends one cell, quoted where it needs to be.
void appendCell(std::string& out, std::string_view cell);
// Tab-separated rows, each ended by a line feed.
std::string tabSeparated(const std::vector<Row>& rows);

// What an HTML table begins and ends with, around its rows.
inline constexpr std::string_view kHtmlStart =
    "<html><head><meta charset=\"utf-8\"></head><body><table>";
inline constexpr std::string_view kHtmlEnd = "</table></body></html>";
// Appends one cell's HTML, escaped, line breaks as <br>.
void appendHtmlCell(std::string& out, std::string_view cell);
// An HTML table of the rows, UTF-8 declared.
std::string htmlTable(const std::vector<Row>& rows);

// The rows of tab-separated text. Line ends may be LF, CRLF or CR; the last row's line end may
// be missing; a quoted cell may hold tabs and line breaks. A quote that opens a cell and is never
// closed is taken as an ordinary character. Empty text gives no rows.
std::vector<Row> parseTabSeparated(std::string_view text);

}  // namespace tf::cell_table
