// The dataset operations behind the two commands and the grid, on a PostgreSQL server: the
// cases every engine shares (shared/record_commands_cases.cpp, shared/background_read_cases.cpp)
// run here on the server, and beside them what only a server does: another session's row lock,
// and a connection it ends.
#include "pg/pg_support.h"
#include "pg/server_engine.h"
#include "platform/system/exception.h"
#include "shared/background_read_cases.h"
#include "shared/record_commands_cases.h"
#include "support/failure_of.h"
#include "support/failure_recorder.h"
#include "support/query_fixture.h"

namespace tf {
namespace test {

INSTANTIATE_TEST_SUITE_P(, RecordCommands, testing::Values(pgtest::kServerEngine), engineName);
INSTANTIATE_TEST_SUITE_P(, ReadInBackground, testing::Values(pgtest::kServerEngine), engineName);

}  // namespace test

namespace pgtest {
namespace {

using test::failureOf;

class PgCommands : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        admin->exec(
            R"(CREATE TABLE "資料表1" (id serial PRIMARY KEY, ab varchar(50), cf varchar(50)); )"
            R"(INSERT INTO "資料表1" (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2'))");
    }
    // Every row of the table as "id:ab:cf", in key order.
    std::string table() {
        return admin->text(
            R"(SELECT string_agg(id || ':' || coalesce(ab, '-') || ':' || coalesce(cf, '-'), ','
                                 ORDER BY id) FROM "資料表1")");
    }

    test::FailureRecorder failures;
};

// A lock held by another session: the server's message, the record stays pending with the
// user's values, and a retry stores it, though the server ended the session meanwhile.
TEST_F(PgCommands, LockedRowAndLostConnectionLoseNothing) {
    auto q = test::makeQuery(connectionString(
        "application_name=commands options='-csearch_path=" + schema_ + " -clock_timeout=200ms'"));
    ASSERT_TRUE(failures.messages.empty()) << failures.messages.front();
    Client other(conninfo());
    other.exec(R"(BEGIN; SELECT * FROM "資料表1" WHERE id = 1 FOR UPDATE)");
    q->edit();
    q->fieldByName("ab").setValue(Variant(std::string("mine")));
    EXPECT_EQ(failureOf([&] { q->post(); }), "canceling statement due to lock timeout");
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(q->fieldByName("ab").displayText(), "mine");
    other.exec("COMMIT");

    // The server ended the session meanwhile: the retry goes through a new one at once.
    endSessions("commands");
    q->post();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(table(), "1:mine:c1,2:a2:c2");
}

}  // namespace
}  // namespace pgtest
}  // namespace tf
