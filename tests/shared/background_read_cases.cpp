// A large result on whichever engine the program instantiates the cases with: the first rows
// are there when the query opens, the rest join at the end in the statement's order while the
// records are worked with, and a move, store or delete that needs the whole result waits for
// it and is then stored once. Closing never waits for a result's end.
#include "shared/background_read_cases.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ado_query.h"
#include "platform/ado/row_source.h"
#include "platform/ado/snapshot_budget.h"
#include "platform/ado/spill_file.h"
#include "platform/db/datasource.h"
#include "support/hang_guard.h"
#include "support/held_records.h"
#include "support/query_fixture.h"

namespace tf::test {

void ReadInBackground::table(int rows) {
    engine().freshTable();
    engine().exec(R"(INSERT INTO "資料表1" (ab, cf) WITH RECURSIVE c(x) AS )"
                  "(SELECT 3 UNION ALL SELECT x + 1 FROM c WHERE x < " +
                  std::to_string(rows) + ") SELECT 'a' || x, 'c' || x FROM c");
}

void ReadInBackground::view(int last, const std::string& ab, const std::string& where) {
    engine().freshTable();
    const std::string end = last ? " WHERE x < " + std::to_string(last) : "";
    engine().exec(R"(DROP TABLE "資料表1"; CREATE VIEW "資料表1" AS WITH RECURSIVE c(x) AS )"
                  "(SELECT 1 UNION ALL SELECT x + 1 FROM c" +
                  end + ") SELECT x AS id, " + ab + " AS ab FROM c" +
                  (where.empty() ? "" : " WHERE " + where));
}

namespace {

constexpr int kRows = 20000;

std::string shown(TADOQuery& q, std::size_t record, const char* field) {
    return q.fieldByName(field).displayTextAt(record);
}

// Every record as the engine's rows() writes the table: "id:ab:cf" in key order.
std::string recordsByKey(TADOQuery& q) {
    std::vector<std::pair<long long, std::string>> rows;
    for (std::size_t r = 0; r < q.recordCount(); ++r) {
        const std::string id = shown(q, r, "id");
        rows.emplace_back(std::stoll(id), id + ":" + shown(q, r, "ab") + ":" + shown(q, r, "cf"));
    }
    std::sort(rows.begin(), rows.end());
    std::string all;
    for (const auto& [id, row] : rows)
        all += (all.empty() ? "" : ",") + row;
    return all;
}

// `count` rows of ab and cf values ("p1", "q1" ...), as a paste of two columns gives.
std::vector<std::vector<std::optional<Variant>>> pasted(TADOQuery& q, int count) {
    std::vector<std::vector<std::optional<Variant>>> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto& row = rows[static_cast<std::size_t>(i)];
        row.resize(q.fieldCount());
        row[q.fieldByName("ab").fieldNo()] = Variant("p" + std::to_string(i + 1));
        row[q.fieldByName("cf").fieldNo()] = Variant("q" + std::to_string(i + 1));
    }
    return rows;
}

void noProgress(std::size_t) {}

// The arrivals follow one another from the first rows on, and add up to `total`; `before` is
// the number of records shown among the first rows meanwhile that the read did not bring: new
// ones, less deleted ones.
void expectArrivalsUpTo(const ArrivalLog& log, std::size_t total, std::ptrdiff_t before = 0) {
    std::size_t next = ado::kFirstRows + before;
    for (const auto& [first, count] : log.arrived) {
        EXPECT_EQ(first, next);
        next += count;
    }
    EXPECT_EQ(next, total + before);
}

// A query on 資料表1 whose arrivals are logged from its opening on.
struct LoggedQuery {
    explicit LoggedQuery(const std::string& connection) : q(makeQuery(connection)) {
        source.setDataSet(q.get());
        source.addLink(&log);
    }
    ~LoggedQuery() { source.removeLink(&log); }
    LoggedQuery(const LoggedQuery&) = delete;
    LoggedQuery& operator=(const LoggedQuery&) = delete;

    std::unique_ptr<TADOQuery> q;
    ArrivalLog log;
    TDataSource source{nullptr};
};

TEST_P(ReadInBackground, TheRestJoinsInOrderWhileTheFirstRowsAreWorkedWith) {
    table(kRows);
    auto q = makeQuery(engine().connection());
    ArrivalLog log;
    TDataSource source(nullptr);
    source.setDataSet(q.get());
    source.addLink(&log);
    ASSERT_TRUE(q->active());
    EXPECT_EQ(q->recordCount(), ado::kFirstRows);
    EXPECT_TRUE(q->reading());
    // The first rows are there to work with; a move among them waits for nothing.
    q->moveBy(10);
    EXPECT_EQ(q->fieldByName("id").displayText(), "11");
    q->edit();
    q->fieldByName("ab").setText("typed meanwhile");

    ASSERT_TRUE(ui.runUntil([&] { return !q->reading(); }));
    EXPECT_EQ(q->recordCount(), static_cast<std::size_t>(kRows));
    expectArrivalsUpTo(log, kRows);
    for (std::size_t r = 0; r < q->recordCount(); ++r)
        if (shown(*q, r, "id") != std::to_string(r + 1))
            FAIL() << "record " << r << " holds id " << shown(*q, r, "id");
    // The edit under way went on untouched, and is stored as usual.
    EXPECT_EQ(q->recNo(), 10u);
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    q->post();
    EXPECT_EQ(engine().text(R"(SELECT ab FROM "資料表1" WHERE id = 11)"), "typed meanwhile");
    EXPECT_TRUE(failures.messages.empty()) << failures.messages.front();
    source.removeLink(&log);
}

// Each runs while the rest is still being read (nothing takes it meanwhile): it waits for the
// end, then acts on the whole result, and the records are the table's rows, none twice.
TEST_P(ReadInBackground, WhatNeedsTheWholeResultWaitsForItsEnd) {
    struct Case {
        const char* what;
        std::function<void(TADOQuery&)> act;
        std::size_t records;  // afterwards
        std::string current;  // the current record's id afterwards ("" for a new record)
    };
    const std::string last = std::to_string(kRows);
    const Case cases[] = {
        {"last", [](TADOQuery& q) { q.last(); }, kRows, last},
        {"a move past the rows held", [](TADOQuery& q) { q.moveBy(5000); }, kRows, "5001"},
        // Down on the last row held: a move to the next row, which is not held yet.
        {"a move of one from the last row held",
         [](TADOQuery& q) {
             q.moveBy(static_cast<std::ptrdiff_t>(q.recordCount()) - 1);
             q.moveBy(1);
         },
         kRows, std::to_string(ado::kFirstRows + 1)},
        {"append", [](TADOQuery& q) { q.append(); }, kRows + 1, ""},
        // Rows pasted over records: those that reach past the rows held go into the records
        // read after them, and those past the last record are added after it.
        {"several rows reaching past the rows held",
         [](TADOQuery& q) {
             storeHeld(q, q.recordCount() - 1, TDataSet::Placing::Overwrite, pasted(q, 3),
                       noProgress);
         },
         kRows, std::to_string(ado::kFirstRows + 2)},
        {"several rows reaching past the last record",
         [](TADOQuery& q) {
             storeHeld(q, kRows - 1, TDataSet::Placing::Overwrite, pasted(q, 3), noProgress);
         },
         kRows + 2, std::to_string(kRows + 2)},
    };
    table(kRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggedQuery logged(engine().connection());
        TADOQuery* q = logged.q.get();
        const ArrivalLog& log = logged.log;
        ASSERT_TRUE(q->reading());
        c.act(*q);
        EXPECT_FALSE(q->reading());
        EXPECT_EQ(q->recordCount(), c.records);
        expectArrivalsUpTo(log, kRows);
        EXPECT_EQ(q->fieldByName("id").displayText(), c.current);
        if (q->state() == TDataSetState::dsBrowse) {
            EXPECT_EQ(recordsByKey(*q), engine().rows());
        }
    }
    EXPECT_TRUE(failures.messages.empty()) << failures.messages.front();
}

// Stores and deletes of rows held, while the rest is still being read: they go through at once,
// between two ranges of the file's read, or beside the server's cursor on a connection of its
// own. What is stored is in the table once, and once the read is over the records are the
// table's rows, none twice: a row added meanwhile is not read again.
TEST_P(ReadInBackground, AStoreDuringTheReadIsInTheTableOnce) {
    struct Case {
        const char* what;
        std::function<void(TADOQuery&)> act;
        std::size_t records;   // once the read is over
        std::string current;   // the current record's id after the store
        std::ptrdiff_t shown;  // records among the first rows before the rest arrives, less
                               // the ones they held
    };
    const Case cases[] = {
        {"a store of an edit",
         [](TADOQuery& q) {
             q.moveBy(3);
             q.edit();
             q.fieldByName("ab").setText("changed");
             q.post();
         },
         kRows, "4", 0},
        {"several rows pasted over records held",
         [](TADOQuery& q) {
             q.moveBy(3);
             storeHeld(q, 3, TDataSet::Placing::Overwrite, pasted(q, 2), noProgress);
         },
         kRows, "5", 0},
        {"a store of a new record among the first rows",
         [](TADOQuery& q) {
             q.moveBy(3);
             q.insert();
             q.fieldByName("ab").setText("new");
             q.fieldByName("cf").setText("row");
             q.post();
         },
         kRows + 1, std::to_string(kRows + 1), 1},
        {"a delete",
         [](TADOQuery& q) {
             q.moveBy(3);
             q.deleteRecord();
         },
         kRows - 1, "5", -1},
    };
    table(kRows);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggedQuery logged(engine().connection());
        TADOQuery* q = logged.q.get();
        const ArrivalLog& log = logged.log;
        ASSERT_TRUE(q->reading());
        c.act(*q);
        EXPECT_TRUE(q->reading());  // nothing waited for the end
        EXPECT_EQ(q->fieldByName("id").displayText(), c.current);
        ASSERT_TRUE(ui.runUntil([&] { return !q->reading(); }));
        EXPECT_EQ(q->recordCount(), c.records);
        expectArrivalsUpTo(log, kRows, c.shown);
        EXPECT_EQ(recordsByKey(*q), engine().rows());
        logged.q.reset();
        table(kRows);
    }
    EXPECT_TRUE(failures.messages.empty()) << failures.messages.front();
}

// A result that never ends, and one that stops coming: closing interrupts the statement where
// it is, instead of waiting for rows that never come.
TEST_P(ReadInBackground, ClosingStopsARunningRead) {
    // The second view's rows stop coming after 2000: its statement steps on for ever without
    // one (on the server too, for longer than the test runs).
    for (const char* where : {"", "x <= 2000 OR x < 0"}) {
        SCOPED_TRACE(where);
        view(0, "'a' || x", where);
        auto q = makeQuery(engine().connection() + ";Command Timeout=3600");
        ASSERT_TRUE(q->active());
        EXPECT_TRUE(q->reading());
        EXPECT_EQ(q->recordCount(), ado::kFirstRows);
        {
            const HangGuard guard("closing during the read");
            q->close();
        }
        EXPECT_FALSE(q->reading());
        // The same when the query goes without being closed first.
        auto second = makeQuery(engine().connection() + ";Command Timeout=3600");
        EXPECT_TRUE(second->reading());
        {
            const HangGuard guard("destroying the query during the read");
            second.reset();
        }
    }
    EXPECT_TRUE(failures.messages.empty()) << failures.messages.front();
}

// A result larger than the memory set aside for it, an endless one among them, is read up to
// there: one box says so, and the rows read stay, in order, to work with.
TEST_P(ReadInBackground, AResultOverTheMemoryBudgetStopsThereAndStaysUsable) {
    struct Budget {
        explicit Budget(std::size_t bytes) { ado::setSnapshotBudget(bytes); }
        ~Budget() { ado::setSnapshotBudget(0); }
    } budget(4 << 20);
    for (const bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "endless" : "a table");
        if (endless)
            view(0, "'row ' || x");
        else
            table(200000);
        failures.messages.clear();
        auto q = makeQuery(engine().connection());
        ASSERT_TRUE(q->active());
        ASSERT_TRUE(ui.runUntil([&] { return !failures.messages.empty(); }));
        const std::size_t held = q->recordCount();
        EXPECT_FALSE(q->reading());
        EXPECT_FALSE(q->recordset()->complete());
        EXPECT_GT(held, ado::kFirstRows);
        EXPECT_LT(held, 200000u);
        // The rows after the first go to a spill file, in the first folder that takes one.
        const std::shared_ptr<ado::SpillFile> spill = ado::SpillFile::create();
        ASSERT_TRUE(spill);
        EXPECT_EQ(failures.messages,
                  std::vector<std::string>{
                      "Only the first " + std::to_string(held) +
                      " rows are shown: the whole result would take more than the 4 MB of disk "
                      "space set aside for it in " +
                      spill->folder().string()});
        q->last();
        EXPECT_EQ(q->fieldByName("id").displayText(), std::to_string(held));
        EXPECT_EQ(q->canModify(), !endless);
        if (endless)
            continue;
        q->edit();
        q->fieldByName("ab").setText("changed");
        q->post();
        EXPECT_EQ(engine().text(R"(SELECT ab FROM "資料表1" WHERE id = )" + std::to_string(held)),
                  "changed");
        EXPECT_EQ(failures.messages.size(), 1u);
    }
}

// The engine fails half-way through the rest: one box says how many rows are shown and the
// engine's words, and those rows stay to work with.
TEST_P(ReadInBackground, AFailureHalfWayKeepsTheRowsReadBeforeIt) {
    view(10000, engine().failingWhere("x > 5000"));
    auto q = makeQuery(engine().connection());
    ASSERT_TRUE(q->active());
    EXPECT_TRUE(q->reading());
    ASSERT_TRUE(ui.runUntil([&] { return !failures.messages.empty(); }));
    EXPECT_FALSE(q->reading());
    const std::size_t held = q->recordCount();
    EXPECT_GE(held, ado::kFirstRows);
    EXPECT_LE(held, 5000u);
    ASSERT_EQ(failures.messages.size(), 1u);
    const std::string start = "Only the first " + std::to_string(held) + " rows are shown: ";
    EXPECT_EQ(failures.messages[0].substr(0, start.size()), start) << failures.messages[0];
    EXPECT_GT(failures.messages[0].size(), start.size());
    q->last();
    EXPECT_EQ(q->fieldByName("id").displayText(), std::to_string(held));
    EXPECT_EQ(failures.messages.size(), 1u);
}

}  // namespace
}  // namespace tf::test
