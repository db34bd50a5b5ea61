// Several new records stored as one, as a paste of rows does, on whichever engine the program
// instantiates RecordCommands with: all of them reach the table, or none does and the records
// shown stay as they were.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "shared/record_commands_cases.h"
#include "support/failure_of.h"

namespace tf::test {
namespace {

using Row = std::vector<std::optional<Variant>>;

// Rows holding ab and n, each value as the grid's text rule gives it.
std::vector<Row> rowsOf(TADOQuery& q,
                        const std::vector<std::pair<const char*, const char*>>& cells) {
    std::vector<Row> rows;
    TField& ab = q.fieldByName("ab");
    TField& n = q.fieldByName("n");
    for (const auto& [a, number] : cells) {
        Row& row = rows.emplace_back(q.fieldCount());
        row[ab.fieldNo()] = ab.textValue(a);
        row[n.fieldNo()] = n.textValue(number);
    }
    return rows;
}

void none(std::size_t) {}

// Every row as "ab:cf", in key order: what the engine numbers (a server's sequence goes on
// after a rolled-back insert) is left out.
std::string values(Engine& engine) {
    const std::string rows = engine.rows();
    std::string out;
    for (std::string_view rest = rows; !rest.empty();) {
        const std::size_t end = std::min(rest.find(','), rest.size());
        const std::string_view row = rest.substr(0, end);
        out += (out.empty() ? "" : ",") + std::string(row.substr(row.find(':') + 1));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return out;
}

TEST_P(RecordCommands, SeveralNewRecordsAreStoredAsOneWhereTheyArePlaced) {
    auto q = open(", n INT CHECK (n < 10)");
    q->append();  // an untouched new record: settled away first
    std::vector<std::size_t> heard;
    q->insertRecords(1, rowsOf(*q, {{"x1", "1"}, {"x2", ""}, {"x3", "3"}}),
                     [&](std::size_t row) { heard.push_back(row); });
    EXPECT_EQ(heard, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recordCount(), 5u);
    EXPECT_EQ(q->recNo(), 3u);  // the last one added
    EXPECT_EQ(shown(*q, "ab"), "x3");
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(0), "a1");
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(2), "x2");
    EXPECT_EQ(q->fieldByName("n").displayTextAt(2), "");
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(4), "a2");
    EXPECT_EQ(engine().rows(), "1:a1:c1,2:a2:c2,3:x1:-,4:x2:-,5:x3:-");
    // Numbered by the engine and read back, as a single store is.
    EXPECT_EQ(q->fieldByName("id").displayTextAt(1), "3");
}

TEST_P(RecordCommands, SeveralNewRecordsThatTheEngineRefusesPartlyStoreNone) {
    auto q = open(", n INT CHECK (n < 10)");
    const std::string before = values(engine());
    EXPECT_NE(failureOf([&] {
                  q->insertRecords(2, rowsOf(*q, {{"x1", "1"}, {"x2", "99"}, {"x3", "3"}}), none);
              }),
              "(no failure)");
    EXPECT_EQ(values(engine()), before);
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(1), "a2");
    // The engine is usable again at once, and the mended rows go in.
    q->insertRecords(2, rowsOf(*q, {{"x1", "1"}, {"x2", "9"}}), none);
    EXPECT_EQ(values(engine()), "a1:c1,a2:c2,x1:-,x2:-");
}

TEST_P(RecordCommands, SeveralNewRecordsStoppedHalfWayStoreNone) {
    auto q = open(", n INT");
    const std::string before = values(engine());
    EXPECT_EQ(failureOf<EAbort>([&] {
                  q->insertRecords(2, rowsOf(*q, {{"x1", "1"}, {"x2", "2"}, {"x3", "3"}}),
                                   [](std::size_t row) {
                                       if (row == 2)
                                           throw EAbort("Operation aborted");
                                   });
              }),
              "Operation aborted");
    EXPECT_EQ(values(engine()), before);
    EXPECT_EQ(q->recordCount(), 2u);
    q->append();
    set(*q, "ab", "after");
    q->post();
    EXPECT_EQ(values(engine()), "a1:c1,a2:c2,after:-");
}

}  // namespace
}  // namespace tf::test
