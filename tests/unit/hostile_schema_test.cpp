// A received file's schema runs whenever a row is stored: its triggers, checks, generated
// columns and indexes. Each is either refused with the engine's own words, leaving the file as
// it was, or stored and shown as the file then holds it; a runaway one is stopped.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/ado_query.h"
#include "platform/ado/command.h"
#include "platform/ado/sqlite/table_writer.h"
#include "platform/system/busy_wait.h"
#include "platform/system/codepage.h"
#include "support/failure_of.h"
#include "support/query_fixture.h"
#include "support/temp_dir.h"

namespace tf::ado {
namespace {

constexpr const char* kTable =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT);"
    "INSERT INTO t VALUES (1, 'a', 'b'), (2, 'c', 'd');";

struct HostileCase {
    const char* name;
    const char* schema;   // run after kTable, unless it makes its own t
    bool insert;          // a new row with cf = 'x', else record 0's cf becomes 'x'
    const char* refusal;  // the engine's text, or null when the store succeeds
    const char* shown;    // the stored row as the snapshot holds it afterwards: "id|ab|cf"
                          // (null when it left the snapshot)
    const char* file;     // every row of t in the file afterwards
};

const HostileCase kCases[] = {
    {"leaking trigger",
     "CREATE TABLE leak (p TEXT);"
     "CREATE TRIGGER w AFTER UPDATE ON t BEGIN "
     "INSERT INTO leak SELECT file FROM pragma_database_list; END;",
     false, "unsafe use of virtual table \"pragma_database_list\"", nullptr, "1|a|b,2|c|d"},
    {"trigger changing the stored row",
     "CREATE TRIGGER w AFTER UPDATE ON t BEGIN "
     "UPDATE t SET cf = new.cf || '.' WHERE id = new.id; END;",
     false, nullptr, "1|a|x.", "1|a|x.,2|c|d"},
    {"trigger changing a new row",
     "CREATE TRIGGER w AFTER INSERT ON t BEGIN "
     "UPDATE t SET ab = 'by trigger' WHERE id = new.id; END;",
     true, nullptr, "3|by trigger|x", "1|a|b,2|c|d,3|by trigger|x"},
    {"trigger deleting the stored row",
     "CREATE TRIGGER w AFTER UPDATE ON t BEGIN DELETE FROM t WHERE id = new.id; END;", false,
     nullptr, nullptr, "2|c|d"},
    {"trigger deleting a new row",
     "CREATE TRIGGER w AFTER INSERT ON t BEGIN DELETE FROM t WHERE id = new.id; END;", true,
     nullptr, nullptr, "1|a|b,2|c|d"},
    {"unknown function in a trigger",
     "CREATE TRIGGER w BEFORE UPDATE ON t BEGIN SELECT nowhere(new.cf); END;", false,
     "no such function: nowhere", nullptr, "1|a|b,2|c|d"},
    {"unknown collation in a trigger",
     "CREATE TRIGGER w BEFORE UPDATE ON t BEGIN SELECT new.cf = 'y' COLLATE nowhere; END;", false,
     "no such collation sequence: nowhere", nullptr, "1|a|b,2|c|d"},
    {"check",
     "DROP TABLE t; CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT CHECK (cf <> 'x'));"
     "INSERT INTO t VALUES (1, 'a', 'b'), (2, 'c', 'd');",
     false, "CHECK constraint failed: cf <> 'x'", nullptr, "1|a|b,2|c|d"},
    {"generated column",
     "DROP TABLE t; CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT AS (upper(cf)), cf TEXT);"
     "INSERT INTO t (id, cf) VALUES (1, 'b'), (2, 'd');",
     false, nullptr, "1|X|x", "1|X|x,2|D|d"},
    {"unique index", "CREATE UNIQUE INDEX i ON t (cf); UPDATE t SET cf = 'x' WHERE id = 2;", false,
     "UNIQUE constraint failed: t.cf", nullptr, "1|a|b,2|c|x"},
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

class HostileSchema : public testing::TestWithParam<HostileCase> {
protected:
    std::unique_ptr<Recordset> open() {
        command_ = std::make_unique<Command>();
        command_->setActiveConnection("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        command_->setCommandText(codepage::utf16FromUtf8("select * from t"));
        return command_->openRecordset();
    }
    std::string fileRows() {
        return test::queryText(
            path,
            "SELECT group_concat(r, ',') FROM "
            "(SELECT id || '|' || ab || '|' || coalesce(cf, '') AS r FROM t ORDER BY id)");
    }

    test::TempDir dir;
    std::string path = dir.file("received.mdb");
    std::unique_ptr<Command> command_;
};

std::string shownRow(const Recordset& rs, std::size_t record) {
    std::string row;
    for (std::size_t c = 0; c < 3; ++c) {
        const DbValueView v = rs.value(record, c);
        row += (c ? "|" : "") +
               (v.kind == StorageClass::Integer ? std::to_string(v.integer) : std::string(v.bytes));
    }
    return row;
}

TEST_P(HostileSchema, IsRefusedWithTheEnginesWordsOrShownAsStored) {
    const HostileCase& c = GetParam();
    test::execSql(path, std::string(kTable) + c.schema);
    auto rs = open();
    ASSERT_TRUE(rs->supports(kSupportsUpdate));
    const std::size_t before = rs->recordCount();
    const RowChange change{c.insert ? RowChange::Kind::Insert : RowChange::Kind::Edit,
                           c.insert ? before : 0,
                           {{2, DbValue::ofText("x")}}};
    std::optional<std::size_t> stored;
    EXPECT_EQ(test::failureOf([&] { stored = rs->store(change); }),
              c.refusal ? c.refusal : "(no failure)");
    if (c.refusal) {
        EXPECT_EQ(rs->recordCount(), before);
    } else if (c.shown) {
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(shownRow(*rs, *stored), c.shown);
    } else {
        EXPECT_FALSE(stored.has_value());
        EXPECT_EQ(rs->recordCount(), c.insert ? before : before - 1);
    }
    EXPECT_EQ(fileRows(), c.file);
    // What the snapshot shows is what the file holds, row by row.
    std::string shown;
    for (std::size_t r = 0; r < rs->recordCount(); ++r)
        shown += (r ? "," : "") + shownRow(*rs, r);
    EXPECT_EQ(shown, c.file);
    if (std::string(c.name) == "leaking trigger") {
        EXPECT_EQ(test::queryText(path, "SELECT count(*) FROM leak"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSchema, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

class HostileFile : public HostileSchema {};

// A trigger that changed other rows leaves them stale in the snapshot: a store of one of them
// must not go through on values the person never saw.
TEST_F(HostileFile, RowsATriggerChangedAreRefusedUntilSeenAsTheyAreNow) {
    test::execSql(path, std::string(kTable) +
                            "CREATE TRIGGER w AFTER UPDATE OF cf ON t WHEN new.id = 1 BEGIN "
                            "UPDATE t SET ab = 'by trigger' WHERE id = 2; END;");
    auto rs = open();
    rs->store({RowChange::Kind::Edit, 0, {{2, DbValue::ofText("x")}}});
    EXPECT_EQ(shownRow(*rs, 1), "2|c|d");  // stale until seen again
    EXPECT_EQ(test::failureOf([&] {
                  rs->store({RowChange::Kind::Edit, 1, {{2, DbValue::ofText("y")}}});
              }),
              "The row was changed or deleted by another program after it was read; nothing "
              "was stored");
    EXPECT_EQ(fileRows(), "1|a|x,2|by trigger|d");
    EXPECT_EQ(rs->catchUp(1), Recordset::CatchUp::Changed);
    EXPECT_EQ(shownRow(*rs, 1), "2|by trigger|d");
    // Seen as it is now, it stores; the row stored first was fresh all along.
    rs->store({RowChange::Kind::Edit, 1, {{2, DbValue::ofText("y")}}});
    rs->store({RowChange::Kind::Edit, 0, {{1, DbValue::ofText("z")}}});
    EXPECT_EQ(fileRows(), "1|z|x,2|by trigger|y");
}

class RunawayTrigger : public HostileSchema {
protected:
    void SetUp() override { sqlite::setStoreTimeLimit(std::chrono::milliseconds(300)); }
    void TearDown() override { sqlite::setStoreTimeLimit(std::chrono::seconds(30)); }
};

// Writes without end: without a limit the store would never return and the file would grow
// until the disk is full.
TEST_F(RunawayTrigger, IsStoppedAndRolledBackToTheFileAsItWas) {
    test::execSql(path, std::string(kTable) +
                            "CREATE TABLE big (b BLOB);"
                            "CREATE TRIGGER w AFTER UPDATE ON t BEGIN INSERT INTO big "
                            "SELECT zeroblob(4000) FROM (WITH RECURSIVE c(n) AS "
                            "(SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c); END;"
                            "CREATE TRIGGER d AFTER DELETE ON t BEGIN INSERT INTO big "
                            "SELECT zeroblob(4000) FROM (WITH RECURSIVE c(n) AS "
                            "(SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c); END;");
    const auto size = std::filesystem::file_size(path);
    const std::string pages = test::queryText(path, "PRAGMA page_count");
    auto rs = open();
    EXPECT_EQ(test::failureOf([&] {
                  rs->store({RowChange::Kind::Edit, 0, {{2, DbValue::ofText("x")}}});
              }),
              "The store was still running after 0.3 s and was stopped; nothing was stored");
    EXPECT_EQ(test::failureOf([&] { rs->remove(1); }),
              "The delete was still running after 0.3 s and was stopped; nothing was deleted");
    EXPECT_EQ(fileRows(), "1|a|b,2|c|d");
    EXPECT_EQ(shownRow(*rs, 0), "1|a|b");
    EXPECT_EQ(rs->recordCount(), 2u);
    EXPECT_EQ(test::queryText(path, "PRAGMA page_count"), pages);
    EXPECT_EQ(test::queryText(path, "SELECT count(*) FROM big"), "0");
    EXPECT_EQ(std::filesystem::file_size(path), size);
    // The limit is for the store alone: the connection works on.
    sqlite::setStoreTimeLimit(std::chrono::seconds(30));
    test::execSql(path, "DROP TRIGGER w;");
    rs = open();
    rs->store({RowChange::Kind::Edit, 0, {{2, DbValue::ofText("x")}}});
    EXPECT_EQ(fileRows(), "1|a|x,2|c|d");
}

// Through the dataset, as the window stores: the busy cursor shows while the store runs, the
// record stays pending with its value after the stop, and a row its triggers deleted leaves.
TEST_F(RunawayTrigger, StopsUnderTheBusyCursorAndKeepsTheRecordPending) {
    test::execSql(path, std::string(kTable) +
                            "CREATE TABLE big (b BLOB);"
                            "CREATE TRIGGER w AFTER UPDATE ON t WHEN new.cf = 'x' BEGIN INSERT "
                            "INTO big SELECT zeroblob(4000) FROM (WITH RECURSIVE c(n) AS "
                            "(SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c); END;"
                            "CREATE TRIGGER g AFTER UPDATE ON t WHEN new.cf = 'gone' BEGIN "
                            "DELETE FROM t WHERE id = new.id; END;");
    auto q = test::makeQuery("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path,
                             {"select * from t"});
    std::vector<bool> busy;
    BusyWait::setIndicator([&](bool on) { busy.push_back(on); });
    struct Unset {
        ~Unset() { BusyWait::setIndicator(nullptr); }
    } unset;
    q->edit();
    q->fieldByName("cf").setText("x");
    EXPECT_EQ(test::failureOf([&] { q->post(); }),
              "The store was still running after 0.3 s and was stopped; nothing was stored");
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(q->fieldByName("cf").displayText(), "x");
    EXPECT_EQ(fileRows(), "1|a|b,2|c|d");

    q->fieldByName("cf").setText("gone");
    q->post();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recordCount(), 1u);
    EXPECT_EQ(q->recNo(), 0u);
    EXPECT_EQ(q->fieldByName("cf").displayText(), "d");
    EXPECT_EQ(fileRows(), "2|c|d");
}

}  // namespace
}  // namespace tf::ado
