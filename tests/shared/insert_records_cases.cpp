// Several records stored as one, as a paste of rows does (new ones, or over the records from
// one on, with the rest added), on whichever engine the program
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
#include "support/held_records.h"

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

constexpr const char* kChangedMeanwhile =
    "The row was changed or deleted by another program after it was read; nothing was stored";

constexpr auto kInsert = TDataSet::Placing::Insert;
constexpr auto kOverwrite = TDataSet::Placing::Overwrite;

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
    storeHeld(*q, 1, kInsert, rowsOf(*q, {{"x1", "1"}, {"x2", ""}, {"x3", "3"}}),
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
    EXPECT_NE(
        failureOf([&] {
            storeHeld(*q, 2, kInsert, rowsOf(*q, {{"x1", "1"}, {"x2", "99"}, {"x3", "3"}}), none);
        }),
        "(no failure)");
    EXPECT_EQ(values(engine()), before);
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(1), "a2");
    // The engine is usable again at once, and the mended rows go in.
    storeHeld(*q, 2, kInsert, rowsOf(*q, {{"x1", "1"}, {"x2", "9"}}), none);
    EXPECT_EQ(values(engine()), "a1:c1,a2:c2,x1:-,x2:-");
}

TEST_P(RecordCommands, SeveralNewRecordsStoppedHalfWayStoreNone) {
    auto q = open(", n INT");
    const std::string before = values(engine());
    EXPECT_EQ(failureOf<EAbort>([&] {
                  storeHeld(*q, 2, kInsert, rowsOf(*q, {{"x1", "1"}, {"x2", "2"}, {"x3", "3"}}),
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

// Rows from the current record down change the records there (only the columns pasted), and
// those past the last record are added after it; all in one store.
TEST_P(RecordCommands, SeveralRowsGoIntoTheRecordsFromOneOnAndTheRestAreAdded) {
    auto q = open(", n INT CHECK (n < 10)");
    engine().logUpdates();
    std::vector<std::size_t> heard;
    storeHeld(*q, 1, kOverwrite, rowsOf(*q, {{"x1", "1"}, {"x2", ""}, {"x3", "3"}}),
              [&](std::size_t row) { heard.push_back(row); });
    EXPECT_EQ(heard, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recordCount(), 4u);
    EXPECT_EQ(q->recNo(), 3u);  // the last one written
    EXPECT_EQ(engine().rows(), "1:a1:c1,2:x1:c2,3:x2:-,4:x3:-");
    EXPECT_EQ(engine().text("SELECT count(*) FROM log"), "1");
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(1), "x1");
    EXPECT_EQ(q->fieldByName("cf").displayTextAt(1), "c2");
    EXPECT_EQ(q->fieldByName("n").displayTextAt(1), "1");
    EXPECT_EQ(q->fieldByName("id").displayTextAt(3), "4");
    // Fewer rows than records left: only records change.
    storeHeld(*q, 0, kOverwrite, rowsOf(*q, {{"y1", "7"}, {"y2", "8"}}), none);
    EXPECT_EQ(engine().rows(), "1:y1:c1,2:y2:c2,3:x2:-,4:x3:-");
    EXPECT_EQ(q->recordCount(), 4u);
    EXPECT_EQ(q->recNo(), 1u);
}

// A refusal anywhere, of a changed record or an added one, leaves every record as it was; a
// record that another program changed meanwhile shows what it holds now.
TEST_P(RecordCommands, SeveralRowsOverRecordsAreAllOrNothing) {
    auto q = open(", n INT CHECK (n < 10)");
    const std::string before = values(engine());
    EXPECT_NE(failureOf([&] {
                  storeHeld(*q, 0, kOverwrite, rowsOf(*q, {{"x1", "1"}, {"x2", "2"}, {"x3", "99"}}),
                            none);
              }),
              "(no failure)");
    EXPECT_EQ(values(engine()), before);
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(0), "a1");

    engine().exec("UPDATE 資料表1 SET ab = 'elsewhere' WHERE id = 2");
    EXPECT_EQ(failureOf([&] {
                  storeHeld(*q, 0, kOverwrite, rowsOf(*q, {{"x1", "1"}, {"x2", "2"}}), none);
              }),
              kChangedMeanwhile);
    EXPECT_EQ(engine().rows(), "1:a1:c1,2:elsewhere:c2");
    EXPECT_EQ(q->fieldByName("ab").displayTextAt(1), "elsewhere");
    // Pasted again over what it now shows, it goes in.
    storeHeld(*q, 0, kOverwrite, rowsOf(*q, {{"x1", "1"}, {"x2", "2"}}), none);
    EXPECT_EQ(engine().rows(), "1:x1:c1,2:x2:c2");
}

}  // namespace
}  // namespace tf::test
