// Stores, adds and deletes on a PostgreSQL server through the recordset and its row writer:
// each reaches the server at once, touches exactly the row that was read, refuses to overwrite
// what another session changed, waits a bounded time for another session's lock, and survives
// a lost connection.
#include <unistd.h>

#include <csignal>

#include "data/field_list.h"
#include "pg/pg_support.h"
#include "platform/ado/command.h"
#include "platform/ado/postgres/statement_shape.h"
#include "platform/ado/postgres/table_writer.h"
#include "platform/db/field.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"

namespace tf::pgtest {
namespace {

using ado::ColumnChange;
using ado::RowChange;
namespace pg = ado::postgres;

std::unique_ptr<ado::Recordset> open(const std::string& connection, const std::string& sql,
                                     ado::Command& command) {
    command.setActiveConnection(connection);
    command.setCommandText(codepage::utf16FromUtf8(sql));
    return command.openRecordset();
}

RowChange edit(std::size_t record, std::vector<ColumnChange> changes) {
    return {RowChange::Kind::Edit, record, std::move(changes)};
}
RowChange addAt(std::size_t record, std::vector<ColumnChange> changes) {
    return {RowChange::Kind::Insert, record, std::move(changes)};
}

std::string text(const DbValueView& v) {
    return v.isNull() ? "NULL" : std::string(v.bytes);
}

std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.message();
    }
    return "<no failure>";
}

constexpr const char* kChanged =
    "The row was changed or deleted by another program after it was read; nothing was ";

class PgWrite : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        admin->exec(
            "CREATE TABLE t (id serial PRIMARY KEY, ab varchar(50), cf text, n int DEFAULT 7);"
            "INSERT INTO t (ab, cf) VALUES ('a', 'x'), ('b', 'y'), ('c', 'z')");
    }
    std::unique_ptr<ado::Recordset> open(const std::string& sql, const std::string& extra = "") {
        return pgtest::open(connectionString(extra), sql, command_);
    }
    std::string rows() {
        return admin->text(
            "SELECT string_agg(concat_ws('/', id, ab, cf, n), ',' ORDER BY id) FROM t");
    }

    ado::Command command_;
};

TEST_F(PgWrite, EachStoreReachesTheServerAndReadsTheStoredRowBack) {
    auto rs = open("select * from t");
    EXPECT_EQ(rs->store(addAt(1, {{1, DbValue::ofText("new")}})), 1u);
    ASSERT_EQ(rs->recordCount(), 4u);
    EXPECT_EQ(rs->value(1, 0).integer, 4);  // numbered by the server
    EXPECT_EQ(text(rs->value(1, 1)), "new");
    EXPECT_TRUE(rs->value(1, 2).isNull());
    EXPECT_EQ(rs->value(1, 3).integer, 7);  // the column's default
    EXPECT_EQ(text(rs->value(2, 1)), "b");
    EXPECT_EQ(rows(), "1/a/x/7,2/b/y/7,3/c/z/7,4/new/7");

    rs->store(edit(2, {{2, DbValue::ofText("changed")}, {3, DbValue{}}}));
    EXPECT_EQ(text(rs->value(2, 2)), "changed");
    EXPECT_TRUE(rs->value(2, 3).isNull());
    rs->remove(3);
    EXPECT_EQ(rows(), "1/a/x/7,2/b/changed,4/new/7");

    // A column shown twice is written once and read back in both places.
    ado::Command twice;
    auto both = pgtest::open(connectionString(), "select id, ab, ab from t", twice);
    EXPECT_FALSE(both->columns()[2].updatable());
    both->store(edit(0, {{1, DbValue::ofText("both")}}));
    EXPECT_EQ(text(both->value(0, 2)), "both");

    // A row without any value: the table's defaults.
    rs->store(addAt(3, {}));
    EXPECT_EQ(rs->value(3, 0).integer, 5);
    EXPECT_EQ(rs->value(3, 3).integer, 7);
}

// A store is one statement on its own: the first store after a lost connection is as safe as
// any other. It refuses a row that another session changed, and a store that fails on the
// server leaves nothing, not even what a trigger did before the failure.
TEST_F(PgWrite, EveryStoreAfterAReconnectIsAsSafeAsBefore) {
    admin->exec(R"sql(
CREATE TABLE log (what text);
CREATE FUNCTION refuse_bad() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN
    INSERT INTO log VALUES (TG_OP);
    IF NEW.cf = 'bad' THEN RAISE EXCEPTION 'bad value'; END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER checked AFTER INSERT OR UPDATE ON t FOR EACH ROW EXECUTE FUNCTION refuse_bad();
)sql");
    auto rs = open("select * from t", "application_name=again");
    // Every row version and what the trigger logged.
    const std::string stored =
        "SELECT string_agg(ctid || ' ' || xmin || ' ' || t::text, ',' ORDER BY id) || "
        "(SELECT ' log ' || count(*) FROM log) FROM t";
    struct Case {
        const char* name;
        const char* otherSession;  // what another session does first
        std::function<void()> store;
        std::string message;
    };
    const Case cases[] = {
        {"changed elsewhere", "UPDATE t SET ab = 'theirs' WHERE id = 1",
         [&] {
             rs->store(edit(0, {{1, DbValue::ofText("mine")}}));
         },
         std::string(kChanged) + "stored"},
        {"deleted elsewhere", "UPDATE t SET n = 8 WHERE id = 2", [&] { rs->remove(1); },
         std::string(kChanged) + "deleted"},
        {"trigger fails an update", "",
         [&] {
             rs->store(edit(2, {{2, DbValue::ofText("bad")}}));
         },
         "bad value"},
        {"trigger fails an insert", "",
         [&] {
             rs->store(addAt(3, {{2, DbValue::ofText("bad")}}));
         },
         "bad value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endSessions("again");
        if (*c.otherSession)
            admin->exec(c.otherSession);
        const std::string before = admin->text(stored);
        EXPECT_EQ(failureOf(c.store), c.message);
        EXPECT_EQ(admin->text(stored), before);
    }
    EXPECT_EQ(rs->recordCount(), 3u);
    EXPECT_EQ(text(rs->value(0, 1)), "a");  // the snapshot keeps what was read
    rs->store(edit(2, {{2, DbValue::ofText("good")}}));
    EXPECT_EQ(rows(), "1/theirs/x/7,2/b/y/8,3/c/good/7");
    EXPECT_EQ(admin->text("SELECT count(*) FROM log"), "3");  // two of the other session's
}

// Two sessions on one row: the other's change is never overwritten, with the same words as for
// a database file.
TEST_F(PgWrite, AnotherSessionsChangeIsNeverOverwritten) {
    auto rs = open("select * from t");
    admin->exec("UPDATE t SET ab = 'theirs' WHERE id = 1; DELETE FROM t WHERE id = 2");
    const std::string message = failureOf([&] {
        rs->store(edit(0, {{1, DbValue::ofText("mine")}}));
    });
    EXPECT_EQ(message, std::string(kChanged) + "stored");
    EXPECT_EQ(failureOf([&] { rs->store(edit(1, {{1, DbValue::ofText("mine")}})); }), message);
    EXPECT_EQ(failureOf([&] { rs->remove(1); }), std::string(kChanged) + "deleted");
    EXPECT_EQ(text(rs->value(0, 1)), "a");  // the snapshot keeps what was read
    // Their change of ab does not stand in the way of a change of cf alone.
    rs->store(edit(0, {{2, DbValue::ofText("mine")}}));
    EXPECT_EQ(text(rs->value(0, 1)), "theirs");
    EXPECT_EQ(rows(), "1/theirs/mine/7,3/c/z/7");

    // The same refusal on a database file.
    test::TempDir dir;
    const std::string path = dir.file("same.mdb");
    test::execSql(path,
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES "
                  "(1, 'a'); ");
    ado::Command command;
    auto file = pgtest::open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path,
                             "select * from t", command);
    test::execSql(path, "UPDATE t SET ab = 'theirs'");
    EXPECT_EQ(failureOf([&] { file->store(edit(0, {{1, DbValue::ofText("mine")}})); }), message);
}

// A row that another session holds locked: the store waits a bounded time, fails with the
// server's message and writes nothing; once the lock is gone the same store succeeds.
TEST_F(PgWrite, ALockedRowIsWaitedForABoundedTime) {
    auto rs =
        open("select * from t", "options='-csearch_path=" + schema_ + " -clock_timeout=200ms'");
    Client other(conninfo());
    other.exec("BEGIN; SELECT * FROM t WHERE id = 2 FOR UPDATE");
    const RowChange change = edit(1, {{1, DbValue::ofText("mine")}});
    EXPECT_EQ(failureOf([&] { rs->store(change); }), "canceling statement due to lock timeout");
    other.exec("COMMIT");
    EXPECT_EQ(rows(), "1/a/x/7,2/b/y/7,3/c/z/7");
    rs->store(change);
    EXPECT_EQ(rows(), "1/a/x/7,2/mine/y/7,3/c/z/7");
}

TEST_F(PgWrite, WithoutAWaitOfItsOwnTheSessionWaitsFiveSeconds) {
    pg::Session session(conninfo());
    pg::Result r = session.exec("SHOW lock_timeout");
    EXPECT_STREQ(PQgetvalue(r.get(), 0, 0), "5s");
    // One the connection string sets is kept.
    pg::Session own(conninfo("options='-clock_timeout=250ms'"));
    pg::Result r2 = own.exec("SHOW lock_timeout");
    EXPECT_STREQ(PQgetvalue(r2.get(), 0, 0), "250ms");
}

// A transaction that a failed statement aborted ends like one that is still going: the session
// takes statements again (a read whose cursor failed half-way leaves its session so).
TEST_F(PgWrite, AnAbortedTransactionIsRolledBackToo) {
    pg::Session session(conninfo());
    session.exec("BEGIN");
    EXPECT_NE(failureOf([&] { session.exec("SELECT 1 / 0"); }), "(no failure)");
    EXPECT_EQ(PQtransactionStatus(session.connection()), PQTRANS_INERROR);
    session.rollbackIfOpen();
    EXPECT_EQ(PQtransactionStatus(session.connection()), PQTRANS_IDLE);
    pg::Result r = session.exec("SELECT 2");
    EXPECT_STREQ(PQgetvalue(r.get(), 0, 0), "2");
}

// The server ended the session while it sat idle (a restart, an administrator): the next
// store is sent on a new connection and succeeds at the first try. One that ends during the
// statement fails with a clear message, writes nothing, and the same store then succeeds.
TEST_F(PgWrite, ASessionEndedByTheServerNeverCostsAStore) {
    auto rs = open("select * from t", "application_name=lost");
    endSessions("lost");
    rs->store(edit(0, {{1, DbValue::ofText("mine")}}));
    EXPECT_EQ(rows(), "1/mine/x/7,2/b/y/7,3/c/z/7");
    endSessions("lost");
    rs->remove(2);
    EXPECT_EQ(rows(), "1/mine/x/7,2/b/y/7");

    admin->exec(R"sql(
CREATE FUNCTION end_session() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN
    IF NEW.cf = 'end' THEN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5);
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER ends BEFORE UPDATE ON t FOR EACH ROW EXECUTE FUNCTION end_session();
)sql");
    const RowChange change = edit(1, {{2, DbValue::ofText("end")}});
    const std::string message = failureOf([&] { rs->store(change); });
    EXPECT_EQ(message.rfind("The connection to the database server was lost: ", 0), 0u) << message;
    EXPECT_EQ(rows(), "1/mine/x/7,2/b/y/7");
    EXPECT_EQ(text(rs->value(1, 2)), "y");
    admin->exec("DROP TRIGGER ends ON t");
    rs->store(change);
    EXPECT_EQ(rows(), "1/mine/x/7,2/b/end/7");
}

// A store or delete whose answer never came although the server had done it (here the
// answer is late because a trigger sleeps past the command timeout, and the program has given
// the connection up): the next store or delete of the row finds the person's own values there
// and counts them as stored, never as another program's change, and does not run twice.
TEST_F(PgWrite, AStoreWhoseAnswerWasLostIsFoundStoredAfterwards) {
    admin->exec(R"sql(
CREATE TABLE stall (once int); CREATE TABLE log (what text);
CREATE FUNCTION late() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN
    INSERT INTO log VALUES (TG_OP);
    IF EXISTS (SELECT FROM stall) THEN DELETE FROM stall; PERFORM pg_sleep(2); END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER late AFTER UPDATE OR DELETE ON t FOR EACH ROW EXECUTE FUNCTION late();
)sql");
    ado::Command command;
    auto rs = pgtest::open(connectionString() + ";Command Timeout=1", "select * from t", command);
    const auto lateAnswer = [&](const std::function<void()>& action) {
        admin->exec("INSERT INTO stall VALUES (1)");
        EXPECT_EQ(failureOf(action),
                  "The database server did not answer within 1 s; the connection was closed");
        // The given-up session still finishes its statement and commits it.
        for (int i = 0; i < 100 && admin->text("SELECT count(*) FROM stall") != "0"; ++i)
            ::usleep(50'000);
    };
    const RowChange mine = edit(0, {{1, DbValue::ofText("mine")}});
    lateAnswer([&] { rs->store(mine); });
    EXPECT_EQ(rows(), "1/mine/x/7,2/b/y/7,3/c/z/7");
    EXPECT_EQ(text(rs->value(0, 1)), "a");  // not shown as stored before it is known
    rs->store(mine);
    EXPECT_EQ(text(rs->value(0, 1)), "mine");
    EXPECT_EQ(admin->text("SELECT count(*) FROM log"), "1");

    // Changed further meanwhile: the new values are stored over the person's own.
    lateAnswer([&] { rs->store(edit(1, {{1, DbValue::ofText("first")}})); });
    rs->store(edit(1, {{1, DbValue::ofText("second")}, {2, DbValue::ofText("too")}}));
    EXPECT_EQ(rows(), "1/mine/x/7,2/second/too/7,3/c/z/7");

    lateAnswer([&] { rs->remove(2); });
    EXPECT_EQ(rows(), "1/mine/x/7,2/second/too/7");
    rs->remove(2);
    EXPECT_EQ(rs->recordCount(), 2u);

    // Another program's change after a lost answer is still refused.
    lateAnswer([&] { rs->store(edit(0, {{2, DbValue::ofText("lost")}})); });
    admin->exec("UPDATE t SET cf = 'theirs' WHERE id = 1");
    EXPECT_EQ(failureOf([&] {
                  rs->store(edit(0, {{2, DbValue::ofText("lost")}}));
              }),
              std::string(kChanged) + "stored");
    EXPECT_EQ(rows(), "1/mine/theirs/7,2/second/too/7");
}

// A server that stops answering (here its process for this session is stopped): the store
// ends with a failure after the command timeout instead of freezing the program, the snapshot
// keeps what was read, and the next store connects anew.
TEST_F(PgWrite, AServerThatStopsAnsweringEndsTheStoreInBoundedTime) {
    ado::Command command;
    auto rs = pgtest::open(connectionString("application_name=stalled") + ";Command Timeout=1",
                           "select * from t", command);
    const pid_t backend = std::stoi(
        admin->text("SELECT pid FROM pg_stat_activity WHERE application_name = 'stalled'"));
    struct Stopped {
        pid_t pid;
        explicit Stopped(pid_t p) : pid(p) { ::kill(pid, SIGSTOP); }
        ~Stopped() { ::kill(pid, SIGCONT); }
    };
    Stopped stopped(backend);
    EXPECT_EQ(failureOf([&] {
                  rs->store(edit(0, {{1, DbValue::ofText("mine")}}));
              }),
              "The database server did not answer within 1 s; the connection was closed");
    EXPECT_EQ(text(rs->value(0, 1)), "a");
    // The silent session is given up: the next change goes through a new one.
    rs->remove(2);
    EXPECT_EQ(rs->recordCount(), 2u);
    EXPECT_EQ(admin->text("SELECT count(*) FROM t WHERE id = 3"), "0");
}

// Every type's value read into its field and written back from it leaves the row as it was.
TEST_F(PgWrite, EveryTypeWrittenBackFromItsFieldIsUnchanged) {
    admin->exec(R"sql(
CREATE TABLE ty (
    id int PRIMARY KEY, i2 int2, i4 int4, i8 int8, n numeric(10,2), n9 numeric(9,0),
    nw numeric(30,10), nn numeric, r real, d double precision, m money, b boolean,
    t text, v varchar(20), c char(5), dt date, tm time, ts timestamp, tz timestamptz,
    by bytea, u uuid, j jsonb, iv interval, ar int[]);
INSERT INTO ty VALUES
    (1, -32768, -2147483648, -9223372036854775808, -12345678.99, 999999999,
     -12345678901234567890.0123456789, 1e-20, 3.4028235e38, 0.1::float8 + 0.2::float8,
     -92233720368547758.08, false, '資料 "x"', 'var', 'ab', '0001-01-01', '23:59:59.999',
     '9999-12-31 23:59:59.999', '2024-03-15 14:30:05.123+05:30', '\x00ff',
     'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{"a": [1, "x"]}', '1 day 02:03:04', '{1,NULL,3}'),
    (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)sql");
    const std::string all = "SELECT string_agg(ty::text, ' | ' ORDER BY id) FROM ty";
    const std::string before = admin->text(all);
    auto rs = open("select * from ty");
    for (std::size_t record = 0; record < 2; ++record) {
        std::vector<ColumnChange> changes;
        for (std::size_t c = 1; c < rs->columns().size(); ++c) {
            auto field = makeFieldForColumn(rs->columns()[c]);
            ASSERT_TRUE(field) << c;
            changes.emplace_back(c, field->toStorage(field->fromStorage(rs->value(record, c))));
        }
        rs->store(edit(record, changes));
    }
    EXPECT_EQ(admin->text(all), before);
}

// Names and values that would break a statement pasted together: every identifier is quoted
// and every value bound.
TEST_F(PgWrite, HostileNamesAndValuesAreStoredAsTheyAre) {
    admin->exec(R"sql(
CREATE TABLE "資料""表 1" (id int PRIMARY KEY, "a""b" text, "x; DROP TABLE t; --" text,
                           "select" bytea);
INSERT INTO "資料""表 1" VALUES (1, 'old', 'old', NULL);
)sql");
    auto rs = open(R"(select * from "資料""表 1")");
    const std::string values[] = {
        "it's", "\"quoted\"", "back\\slash", "$1", "'); DROP TABLE t; --", "😀 資料", "",
    };
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        std::string bytes = v + std::string(1, '\0') + "\x01\xFF";
        rs->store(edit(
            0, {{1, DbValue::ofText(v)}, {2, DbValue::ofText(v)}, {3, DbValue::ofBlob(bytes)}}));
        EXPECT_EQ(rs->value(0, 1).bytes, v);
        EXPECT_EQ(rs->value(0, 3).bytes, bytes);
        EXPECT_EQ(admin->text(R"(SELECT "a""b" = "x; DROP TABLE t; --" FROM "資料""表 1")"), "t");
        EXPECT_EQ(admin->text(R"(SELECT "a""b" = )" + admin->literal(v) + R"( FROM "資料""表 1")"),
                  "t");
        EXPECT_EQ(admin->text(R"(SELECT length("select") FROM "資料""表 1")"),
                  std::to_string(bytes.size()));
    }
    EXPECT_EQ(admin->text("SELECT count(*) FROM t"), "3");
    // Values the server refuses: its message, nothing stored.
    EXPECT_EQ(failureOf([&] {
                  rs->store(edit(0, {{1, DbValue::ofText(std::string("a\0b", 3))}}));
              }),
              "invalid byte sequence for encoding \"UTF8\": 0x00");
    EXPECT_EQ(failureOf([&] {
                  rs->store(addAt(1, {{0, DbValue::ofInteger(1)}}));
              }),
              "duplicate key value violates unique constraint \"資料\"表 1_pkey\"");
    EXPECT_EQ(admin->text(R"(SELECT "a""b" FROM "資料""表 1")"), "");
    EXPECT_EQ(admin->text(R"(SELECT count(*) FROM "資料""表 1")"), "1");
}

}  // namespace
}  // namespace tf::pgtest
