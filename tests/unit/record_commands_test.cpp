// The dataset operations behind the two commands and the grid, on a real file: the cases every
// engine shares (shared/record_commands_cases.cpp, shared/background_read_cases.cpp) run here
// on the file, and beside them what only a file has: its write lock and its read-only mark.
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/command.h"
#include "platform/system/busy_wait.h"
#include "platform/system/exception.h"
#include "shared/background_read_cases.h"
#include "shared/record_commands_cases.h"
#include "support/failure_of.h"
#include "support/failure_recorder.h"
#include "support/file_engine.h"
#include "support/query_fixture.h"

namespace tf {
namespace test {

INSTANTIATE_TEST_SUITE_P(, RecordCommands, testing::Values(kFileEngine), engineName);
INSTANTIATE_TEST_SUITE_P(, ReadInBackground, testing::Values(kFileEngine), engineName);

}  // namespace test

namespace {

using test::failureOf;

class RecordCommandsOnFile : public testing::Test {
protected:
    std::unique_ptr<TADOQuery> open(const std::string& connection = test::kConnection) {
        file.freshTable();
        auto q = test::makeQuery(connection);
        EXPECT_TRUE(failures.messages.empty());
        return q;
    }
    static void set(TADOQuery& q, const char* name, const char* text) {
        q.fieldByName(name).setValue(Variant(std::string(text)));
    }
    static std::string shown(TADOQuery& q, const char* name) {
        return q.fieldByName(name).displayText();
    }

    test::FileEngine file;
    test::FailureRecorder failures;
};

TEST_F(RecordCommandsOnFile, WriteLockHeldElsewhereIsWaitedForReportedAndRetryStores) {
    // A short wait: the default one is the same wait, only longer.
    auto q = open(std::string(test::kConnection) + ";Busy Timeout=50");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(test::FileEngine::kFile, &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    q->edit();
    set(*q, "ab", "mine");
    // The wait is shown while it lasts: busy on before the store, off after it, once.
    std::vector<bool> busy;
    BusyWait::setIndicator([&](bool on) { busy.push_back(on); });
    const struct Unset {
        ~Unset() { BusyWait::setIndicator(nullptr); }
    } unset;
    EXPECT_EQ(failureOf([&] { q->post(); }),
              "database is locked: 1234.mdb is being written by another program; try again");
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    {
        const BusyWait outer;  // a wait inside another shows no second time
        const BusyWait inner;
    }
    EXPECT_EQ(busy, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(shown(*q, "ab"), "mine");
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    q->post();
    EXPECT_EQ(file.rows(), "1:mine:c1,2:a2:c2");
}

// How long a store waits for another program's lock is the connection string's "Busy
// Timeout", in milliseconds; 5 s without one. Anything but a whole number in range is refused.
TEST_F(RecordCommandsOnFile, BusyTimeoutComesFromTheConnectionString) {
    file.freshTable();
    const struct {
        const char* setting;
        const char* waitOrRefusal;
    } cases[] = {
        {"", "5000"},
        {";Busy Timeout=250", "250"},
        {";busy timeout = 0", "0"},
        {";Busy Timeout=600000", "600000"},
        {";Busy Timeout=600001", "refused"},
        {";Busy Timeout=-1", "refused"},
        {";Busy Timeout=1.5", "refused"},
        {";Busy Timeout=", "refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ado::Command command;
        command.setCommandText(u"PRAGMA busy_timeout");
        try {
            command.setActiveConnection(std::string(test::kConnection) + c.setting);
            const std::unique_ptr<ado::Recordset> rs = command.openRecordset();
            ASSERT_NE(rs, nullptr);
            ASSERT_EQ(rs->recordCount(), 1u);
            EXPECT_EQ(std::to_string(rs->value(0, 0).integer), c.waitOrRefusal);
        } catch (const EOleException& e) {
            EXPECT_EQ(std::string("refused"), c.waitOrRefusal) << e.message();
            EXPECT_EQ(e.message(),
                      "Busy Timeout must be a whole number of milliseconds from 0 to 600000");
        }
    }
}

// A file marked read-only opens read-only, even for a user who could write it anyway.
TEST_F(RecordCommandsOnFile, ReadOnlyFileRefusesEveryChange) {
    file.freshTable();
    ::chmod(test::FileEngine::kFile, 0444);
    auto q = test::makeQuery();
    EXPECT_TRUE(failures.messages.empty());
    EXPECT_EQ(q->recordCount(), 2u);
    for (auto op : std::vector<std::function<void()>>{[&] { q->edit(); }, [&] { q->insert(); },
                                                      [&] { q->append(); }}) {
        EXPECT_EQ(failureOf(op),
                  "ADOQuery1: Cannot modify a read-only dataset: 1234.mdb is open read-only: the "
                  "file, or the disk it is on, allows no writing");
        EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    }
}

}  // namespace
}  // namespace tf
