// The dataset operations behind the two commands and the grid, on a PostgreSQL server, with the
// expectations of the file engine: what reaches the table, what stays pending after a failure,
// and what another session's changes, locks and a lost connection do.
#include "pg/pg_support.h"
#include "platform/system/exception.h"
#include "support/failure_of.h"
#include "support/failure_recorder.h"
#include "support/query_fixture.h"

namespace tf::pgtest {
namespace {

using test::failureOf;

class PgCommands : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        admin->exec(R"sql(
CREATE TABLE "資料表1" (id serial PRIMARY KEY, ab varchar(50), cf varchar(50),
                        req text NOT NULL DEFAULT 'r', u text UNIQUE);
INSERT INTO "資料表1" (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2');
CREATE TABLE log (n int);
CREATE FUNCTION logged() RETURNS trigger LANGUAGE plpgsql AS
    $$ BEGIN INSERT INTO log VALUES (1); RETURN NEW; END $$;
CREATE TRIGGER lu AFTER UPDATE ON "資料表1" FOR EACH ROW EXECUTE FUNCTION logged();
)sql");
    }
    std::unique_ptr<TADOQuery> open(const std::string& extra = "") {
        auto q = test::makeQuery(connectionString(extra));
        EXPECT_TRUE(failures.messages.empty()) << failures.messages.front();
        return q;
    }
    static void set(TADOQuery& q, const char* name, const char* text) {
        q.fieldByName(name).setValue(Variant(std::string(text)));
    }
    static std::string shown(TADOQuery& q, const char* name) {
        return q.fieldByName(name).displayText();
    }
    // Every row of the table as "id:ab:cf", in key order.
    std::string table() {
        return admin->text(
            R"(SELECT string_agg(id || ':' || coalesce(ab, '-') || ':' || coalesce(cf, '-'), ','
                                 ORDER BY id) FROM "資料表1")");
    }

    test::FailureRecorder failures;
};

TEST_F(PgCommands, NewRecordIsStoredWhereItWasBegunAndStaysCurrent) {
    auto q = open();
    q->moveBy(1);
    q->insert();
    set(*q, "ab", "new");
    q->post();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recNo(), 1u);
    EXPECT_EQ(q->fieldByName("id").displayText(), "3");  // numbered by the server, read back
    EXPECT_EQ(shown(*q, "req"), "r");                    // the column's default, read back
    EXPECT_EQ(q->field(1).displayTextAt(2), "a2");
    q->append();
    set(*q, "cf", "last");
    q->post();
    EXPECT_EQ(q->recNo(), 3u);
    EXPECT_EQ(table(), "1:a1:c1,2:a2:c2,3:new:-,4:-:last");
    q->edit();
    EXPECT_EQ(failureOf([&] { q->fieldByName("id").setValue(Variant(std::string("9"))); }),
              "Field 'id' cannot be modified");
}

TEST_F(PgCommands, SettlingStoresWhatChangedAndDropsWhatDidNot) {
    auto q = open();
    q->edit();
    q->moveBy(1);  // nothing assigned: dropped, nothing sent
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    q->edit();
    set(*q, "ab", "moved");
    q->first();  // assigned: stored first
    EXPECT_EQ(q->recNo(), 0u);
    EXPECT_EQ(table(), "1:a1:c1,2:moved:c2");
    q->insert();
    q->insert();  // the untouched first one is dropped
    EXPECT_EQ(q->recordCount(), 3u);
    q->last();
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(admin->text("SELECT count(*) FROM log"), "1");
}

TEST_F(PgCommands, RefusedStoreKeepsEveryValuePendingAndCancelSendsNothing) {
    admin->exec(R"(UPDATE "資料表1" SET u = 'taken' WHERE id = 2; TRUNCATE log)");
    auto q = open();
    q->insert();
    set(*q, "ab", "x");
    q->fieldByName("req").setValue(Variant::null());
    EXPECT_EQ(failureOf([&] { q->post(); }),
              "null value in column \"req\" of relation \"資料表1\" violates not-null constraint");
    EXPECT_EQ(q->state(), TDataSetState::dsInsert);
    EXPECT_EQ(shown(*q, "ab"), "x");
    q->cancel();
    EXPECT_EQ(q->recordCount(), 2u);

    q->edit();
    set(*q, "u", "taken");
    EXPECT_EQ(failureOf([&] { q->insert(); }),
              "duplicate key value violates unique constraint \"資料表1_u_key\"");
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(shown(*q, "u"), "taken");
    set(*q, "u", "free");
    q->post();
    EXPECT_EQ(admin->text(R"(SELECT u FROM "資料表1" WHERE id = 1)"), "free");
    EXPECT_EQ(admin->text("SELECT count(*) FROM log"), "1");  // the refused store left nothing
}

// Another session changed or deleted the row since it was read: the file engine's messages,
// theirs survives, ours stays pending.
TEST_F(PgCommands, AnotherSessionsChangeIsNeverOverwritten) {
    struct Case {
        const char* theirs;
        bool deleteIt;
        const char* message;
        const char* tableAfter;
    };
    const Case cases[] = {
        {R"(UPDATE "資料表1" SET ab = 'theirs' WHERE id = 2)", false,
         "The row was changed or deleted by another program after it was read; nothing was stored",
         "1:a1:c1,2:theirs:c2"},
        {R"(DELETE FROM "資料表1" WHERE id = 2)", false,
         "The row was changed or deleted by another program after it was read; nothing was stored",
         "1:a1:c1"},
        {R"(UPDATE "資料表1" SET cf = 'theirs' WHERE id = 2)", true,
         "The row was changed or deleted by another program after it was read; nothing was deleted",
         "1:a1:c1,2:a2:theirs"},
        {R"(DELETE FROM "資料表1" WHERE id = 2)", true,
         "The row was changed or deleted by another program after it was read; nothing was deleted",
         "1:a1:c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs);
        admin->exec(R"(TRUNCATE "資料表1"; INSERT INTO "資料表1" (id, ab, cf) VALUES )"
                    R"((1, 'a1', 'c1'), (2, 'a2', 'c2'))");
        auto q = open();
        q->moveBy(1);
        if (!c.deleteIt) {
            q->edit();
            set(*q, "ab", "mine");
        }
        admin->exec(c.theirs);
        EXPECT_EQ(failureOf([&] { c.deleteIt ? q->deleteRecord() : q->post(); }), c.message);
        EXPECT_EQ(table(), c.tableAfter);
        EXPECT_EQ(q->state(), c.deleteIt ? TDataSetState::dsBrowse : TDataSetState::dsEdit);
        EXPECT_EQ(q->recordCount(), 2u);
        if (!c.deleteIt) {
            EXPECT_EQ(shown(*q, "ab"), "mine");
        }
    }
}

// Two windows on one server table, as two people have them: neither overwrites the other.
TEST_F(PgCommands, TwoWindowsOnOneTableNeverOverwriteEachOther) {
    auto first = open();
    auto second = open();
    first->edit();
    set(*first, "ab", "first");
    second->edit();
    set(*second, "ab", "second");
    first->post();
    EXPECT_EQ(failureOf([&] { second->post(); }),
              "The row was changed or deleted by another program after it was read; nothing was "
              "stored");
    EXPECT_EQ(second->state(), TDataSetState::dsEdit);
    second->cancel();
    second->edit();
    set(*second, "cf", "second");  // a column the first did not change
    second->post();
    EXPECT_EQ(table(), "1:first:second,2:a2:c2");
    // The second window read the first one's change back with the row it stored; the first
    // window sees the second's only when it is opened again.
    EXPECT_EQ(shown(*second, "ab"), "first");
    EXPECT_EQ(shown(*first, "cf"), "c1");
}

// A lock held by another session, and a connection the server ended: the server's message or
// a clear one, the record stays pending with the user's values, and a retry stores it.
TEST_F(PgCommands, LockedRowAndLostConnectionLoseNothing) {
    auto q = open("application_name=commands options='-csearch_path=" + schema_ +
                  " -clock_timeout=200ms'");
    Client other(conninfo());
    other.exec(R"(BEGIN; SELECT * FROM "資料表1" WHERE id = 1 FOR UPDATE)");
    q->edit();
    set(*q, "ab", "mine");
    EXPECT_EQ(failureOf([&] { q->post(); }), "canceling statement due to lock timeout");
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(shown(*q, "ab"), "mine");
    other.exec("COMMIT");

    admin->exec(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
        "WHERE application_name = 'commands'");
    const std::string lost = failureOf([&] { q->post(); });
    EXPECT_EQ(lost.rfind("The connection to the database server was lost: ", 0), 0u) << lost;
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(shown(*q, "ab"), "mine");
    EXPECT_EQ(table(), "1:a1:c1,2:a2:c2");
    q->post();
    EXPECT_EQ(table(), "1:mine:c1,2:a2:c2");
}

TEST_F(PgCommands, DeleteTakesTheRowAndAnEmptyTableStartsANewRecord) {
    auto q = open();
    q->edit();
    set(*q, "ab", "lost");
    q->deleteRecord();
    EXPECT_EQ(table(), "2:a2:c2");
    EXPECT_EQ(shown(*q, "ab"), "a2");
    q->deleteRecord();
    EXPECT_TRUE(q->isEmpty());
    q->edit();  // no record at all: a new one
    EXPECT_EQ(q->state(), TDataSetState::dsInsert);
    set(*q, "ab", "");
    q->post();
    EXPECT_EQ(admin->text(R"(SELECT quote_nullable(ab) || quote_nullable(cf) FROM "資料表1")"),
              "''NULL");
}

// A view opens read-only; a server that is not there leaves the query closed, with the
// failure shown once.
TEST_F(PgCommands, ReadOnlyResultsAndAMissingServerRefuseEveryChange) {
    admin->exec(R"(ALTER TABLE "資料表1" RENAME TO t; CREATE VIEW "資料表1" AS SELECT * FROM t)");
    auto view = open();
    EXPECT_EQ(view->recordCount(), 2u);
    EXPECT_EQ(failureOf([&] { view->edit(); }), "ADOQuery1: Cannot modify a read-only dataset");

    auto down = test::makeQuery("Provider=PostgreSQL;Data Source=host=" +
                                std::string(std::getenv("TF_PG_DIR")) + " port=1 user=tf");
    ASSERT_EQ(failures.messages.size(), 1u);
    EXPECT_NE(failures.messages[0].find("Is the server running"), std::string::npos)
        << failures.messages[0];
    EXPECT_FALSE(down->active());
    EXPECT_EQ(failureOf([&] { down->edit(); }),
              "ADOQuery1: Cannot perform this operation on a closed dataset");
}

}  // namespace
}  // namespace tf::pgtest
