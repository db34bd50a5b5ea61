// Rows of cells as tab-separated and HTML text: what a spreadsheet reads from our copy, and what
// we read from a spreadsheet's.
#include <ostream>

#include <gtest/gtest.h>

#include "platform/system/cell_table_text.h"

namespace {

using tf::cell_table::Row;

// One set of cells with its text, good in both directions: the text must be exactly what the
// writer gives and must also parse back to the same cells. A text that can only be read, such as
// one with carriage returns between its rows, belongs in ReadCase.
struct TextCase {
    const char* name;
    std::vector<Row> rows;
    const char* text;  // the tab-separated form
    friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class TabSeparated : public testing::TestWithParam<TextCase> {};

TEST_P(TabSeparated, WritesTheSpreadsheetFormAndReadsItBackToTheSameCells) {
    const TextCase& c = GetParam();
    EXPECT_EQ(tf::cell_table::tabSeparated(c.rows), c.text);
    EXPECT_EQ(tf::cell_table::parseTabSeparated(c.text), c.rows);
}

// Each row ends with a line feed, the last one too. A cell that holds a tab, a line break or a
// quote is put in quotes with its own quotes doubled; spaces, apostrophes and commas need none.
// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cells, TabSeparated,
    testing::Values(
        TextCase{"plain", {{"a1", "c1", "1"}, {"a2", "c2", "2"}}, "a1\tc1\t1\na2\tc2\t2\n"},
        TextCase{"empty_cells", {{"", "x", ""}}, "\tx\t\n"},
        TextCase{"one_empty_cell", {{""}}, "\n"}, TextCase{"tab", {{"a\tb", "c"}}, "\"a\tb\"\tc\n"},
        TextCase{"line_feed", {{"two\nlines"}}, "\"two\nlines\"\n"},
        TextCase{"crlf_inside", {{"two\r\nlines", "x"}}, "\"two\r\nlines\"\tx\n"},
        TextCase{"quotes_doubled", {{"say \"hi\""}}, "\"say \"\"hi\"\"\"\n"},
        TextCase{"only_a_quote", {{"\""}}, "\"\"\"\"\n"},
        TextCase{"unicode", {{"資料表1", "ümlaut €"}}, "資料表1\tümlaut €\n"},
        TextCase{"locale_numbers_and_dates",
                 {{"1.234,5", "17.12.2026 22:30:00"}},
                 "1.234,5\t17.12.2026 22:30:00\n"},
        TextCase{"apostrophe_and_spaces", {{" it's ", "a  b"}}, " it's \ta  b\n"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    const char* text;
    std::vector<Row> rows;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadingOthersText : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingOthersText, GivesTheCellsTheOtherProgramMeant) {
    EXPECT_EQ(tf::cell_table::parseTabSeparated(GetParam().text), GetParam().rows);
}

// Empty text gives no rows, but an empty line between two others gives a row of one empty cell. A
// quote has a meaning only at the start of a cell, so the one in 5" pipe is kept. One that is
// never closed is plain text, and the tab after it still parts the cells. Short rows are not
// filled up.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadingOthersText,
    testing::Values(ReadCase{"nothing", "", {}},
                    ReadCase{"no_final_line_end", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
                    ReadCase{"crlf_lines", "a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
                    ReadCase{"cr_lines", "a\rb\r", {{"a"}, {"b"}}},
                    ReadCase{"empty_line_between", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
                    ReadCase{"quote_inside_unquoted", "5\" pipe\tx\n", {{"5\" pipe", "x"}}},
                    ReadCase{"unclosed_quote", "\"open\tx\n", {{"\"open", "x"}}},
                    ReadCase{"text_after_closing_quote", "\"a\"b\tc\n", {{"ab", "c"}}},
                    ReadCase{"ragged_rows", "a\tb\tc\nd\n", {{"a", "b", "c"}, {"d"}}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(HtmlTable, EscapesMarkupAndKeepsLineBreaksAndEmptyCells) {
    const std::string html = tf::cell_table::htmlTable({{"a<b & \"c\"", ""}, {"x\r\ny\nz", "資"}});
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    // The line break written as CR and LF must give one br, not two. Both rows are searched for as
    // one piece, so nothing may stand between their tags.
    EXPECT_NE(html.find("<tr><td>a&lt;b &amp; &quot;c&quot;</td><td></td></tr>"
                        "<tr><td>x<br>y<br>z</td><td>資</td></tr>"),
              std::string::npos)
        << html;
}

}  // namespace
