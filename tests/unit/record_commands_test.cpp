// The dataset operations behind the two commands and the grid, on a real file: what reaches
// the file, what stays pending after a failure, and what another program's changes do.
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "platform/db/datasource.h"
#include "platform/system/exception.h"
#include "support/failure_of.h"
#include "support/failure_recorder.h"
#include "support/query_fixture.h"
#include "support/temp_dir.h"

namespace tf {
namespace {

using test::kConnection;
using test::makeQuery;

using test::failureOf;

class RecordCommands : public testing::Test {
protected:
    // 資料表1 with two rows; `extra` adds column definitions.
    std::unique_ptr<TADOQuery> open(const std::string& extra = "") {
        test::execSql(
            "1234.mdb",
            "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50)" + extra +
                "); INSERT INTO 資料表1 (id, ab, cf) VALUES (1, 'a1', 'c1'), (2, 'a2', 'c2');");
        auto q = makeQuery();
        EXPECT_TRUE(failures.messages.empty());
        return q;
    }
    static void set(TADOQuery& q, const char* name, const char* text) {
        q.fieldByName(name).setValue(Variant(std::string(text)));
    }
    static std::string shown(TADOQuery& q, const char* name) {
        return q.fieldByName(name).displayText();
    }
    // Every row of the file as "id:ab:cf", in key order.
    static std::string file() {
        return test::queryText("1234.mdb",
                               "SELECT group_concat(id || ':' || ifnull(ab, '-') || ':' || "
                               "ifnull(cf, '-'), ',') FROM (SELECT * FROM 資料表1 ORDER BY id)");
    }
    static void otherProgram(const std::string& sql) { test::execSql("1234.mdb", sql); }

    test::TempDir dir{true};
    test::FailureRecorder failures;
};

TEST_F(RecordCommands, NewRecordIsStoredWhereItWasBegunAndStaysCurrent) {
    auto q = open();
    q->moveBy(1);
    q->insert();
    EXPECT_EQ(q->recNo(), 1u);
    EXPECT_EQ(q->recordCount(), 3u);
    set(*q, "ab", "new");
    q->post();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recNo(), 1u);
    EXPECT_EQ(shown(*q, "ab"), "new");
    EXPECT_EQ(q->fieldByName("id").displayText(), "3");  // numbered by the file, read back
    EXPECT_EQ(q->field(1).displayTextAt(2), "a2");
    q->append();
    EXPECT_EQ(q->recNo(), 3u);
    set(*q, "cf", "last");
    q->post();
    EXPECT_EQ(q->recNo(), 3u);
    EXPECT_EQ(file(), "1:a1:c1,2:a2:c2,3:new:-,4:-:last");
}

TEST_F(RecordCommands, SettlingStoresWhatChangedAndDropsWhatDidNot) {
    auto q = open();
    otherProgram(
        "CREATE TABLE log (n); CREATE TRIGGER lu AFTER UPDATE ON 資料表1 BEGIN "
        "INSERT INTO log VALUES (1); END");
    q->edit();
    q->moveBy(1);  // nothing assigned: dropped
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recNo(), 1u);
    q->edit();
    set(*q, "ab", "moved");
    q->first();  // assigned: stored first
    EXPECT_EQ(q->recNo(), 0u);
    EXPECT_EQ(file(), "1:a1:c1,2:moved:c2");
    q->insert();
    q->insert();  // the untouched first one is dropped
    EXPECT_EQ(q->recordCount(), 3u);
    q->last();
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(q->recNo(), 1u);
    q->moveBy(5);  // past the last: nothing
    EXPECT_EQ(q->recNo(), 1u);
    EXPECT_EQ(test::queryText("1234.mdb", "SELECT count(*) FROM log"), "1");
    EXPECT_EQ(failureOf([&] { q->post(); }), "ADOQuery1: Dataset not in edit or insert mode");
}

// The first data-aware control with unwritten input writes it when a record is settled or
// posted, before anything is decided.
TEST_F(RecordCommands, ControlsWriteTheirPendingInputFirst) {
    auto q = open();
    struct CellEditor : TDataLink {
        TADOQuery* q = nullptr;
        const char* pending = nullptr;
        void dataEvent(DataEvent event, const TField*) override {
            if (event == DataEvent::UpdateRecord && pending) {
                q->fieldByName("cf").setValue(Variant(std::string(pending)));
                pending = nullptr;
            }
        }
    } editor;
    editor.q = q.get();
    TDataSource source(nullptr);
    source.setDataSet(q.get());
    source.addLink(&editor);

    source.edit();  // AutoEdit
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    editor.pending = "typed";
    q->insert();  // the typed text makes the record modified, so it is stored
    EXPECT_EQ(file(), "1:a1:typed,2:a2:c2");
    q->cancel();
    // A post asks too, before it stores.
    q->edit();
    editor.pending = "from the cell";
    set(*q, "ab", "box");
    q->post();
    EXPECT_EQ(file(), "1:box:from the cell,2:a2:c2");
    source.removeLink(&editor);

    source.setStoredProperty("AutoEdit", false);
    source.edit();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
}

TEST_F(RecordCommands, RefusedStoreKeepsEveryValuePendingAndCancelSendsNothing) {
    auto q = open(", req TEXT NOT NULL DEFAULT 'r', u TEXT UNIQUE");
    otherProgram("UPDATE 資料表1 SET u = 'taken' WHERE id = 2");
    auto before = test::readBytes("1234.mdb");

    // A new record missing a required value: the engine's text, with no prefix.
    q->insert();
    set(*q, "ab", "x");
    set(*q, "cf", "y");
    set(*q, "req", "");
    q->fieldByName("req").setValue(Variant::null());
    EXPECT_EQ(failureOf([&] { q->post(); }), "NOT NULL constraint failed: 資料表1.req");
    EXPECT_EQ(q->state(), TDataSetState::dsInsert);
    EXPECT_EQ(shown(*q, "ab"), "x");
    EXPECT_EQ(shown(*q, "cf"), "y");
    EXPECT_EQ(q->recordCount(), 3u);
    q->cancel();
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(test::readBytes("1234.mdb"), before);

    // A change that cannot be stored stops the insert that would settle it.
    q->edit();
    set(*q, "u", "taken");
    EXPECT_EQ(failureOf([&] { q->insert(); }), "UNIQUE constraint failed: 資料表1.u");
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(shown(*q, "u"), "taken");
    set(*q, "u", "free");
    q->post();
    EXPECT_EQ(test::queryText("1234.mdb", "SELECT u FROM 資料表1 WHERE id = 1"), "free");
}

// Another program changed or deleted the row since it was read: nothing of ours is written,
// theirs survives, and our values stay pending.
TEST_F(RecordCommands, AnotherProgramsChangeIsNeverOverwritten) {
    struct Case {
        const char* theirs;
        bool deleteIt;
        const char* message;
        const char* fileAfter;
    };
    const Case cases[] = {
        {"UPDATE 資料表1 SET ab = 'theirs' WHERE id = 2", false,
         "The row was changed or deleted by another program after it was read; nothing was stored",
         "1:a1:c1,2:theirs:c2"},
        {"DELETE FROM 資料表1 WHERE id = 2", false,
         "The row was changed or deleted by another program after it was read; nothing was stored",
         "1:a1:c1"},
        {"UPDATE 資料表1 SET cf = 'theirs' WHERE id = 2", true,
         "The row was changed or deleted by another program after it was read; nothing was deleted",
         "1:a1:c1,2:a2:theirs"},
        {"DELETE FROM 資料表1 WHERE id = 2", true,
         "The row was changed or deleted by another program after it was read; nothing was deleted",
         "1:a1:c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs);
        std::remove("1234.mdb");
        auto q = open();
        q->moveBy(1);
        if (!c.deleteIt) {
            q->edit();
            set(*q, "ab", "mine");
        }
        otherProgram(c.theirs);
        EXPECT_EQ(failureOf([&] { c.deleteIt ? q->deleteRecord() : q->post(); }), c.message);
        EXPECT_EQ(file(), c.fileAfter);
        EXPECT_EQ(q->state(), c.deleteIt ? TDataSetState::dsBrowse : TDataSetState::dsEdit);
        EXPECT_EQ(q->recordCount(), 2u);
        if (!c.deleteIt) {
            EXPECT_EQ(shown(*q, "ab"), "mine");
        }
    }
    // A column we do not write may change meanwhile: both changes are kept.
    std::remove("1234.mdb");
    auto q = open();
    q->edit();
    set(*q, "ab", "mine");
    otherProgram("UPDATE 資料表1 SET cf = 'theirs' WHERE id = 1");
    q->post();
    EXPECT_EQ(file(), "1:mine:theirs,2:a2:c2");
}

TEST_F(RecordCommands, WriteLockHeldElsewhereIsWaitedForReportedAndRetryStores) {
    auto q = open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open("1234.mdb", &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    q->edit();
    set(*q, "ab", "mine");
    EXPECT_EQ(failureOf([&] { q->post(); }), "database is locked");
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(shown(*q, "ab"), "mine");
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    q->post();
    EXPECT_EQ(file(), "1:mine:c1,2:a2:c2");
}

TEST_F(RecordCommands, DeleteDropsANewRecordAndTakesAnEditedOneWithItsChanges) {
    auto q = open();
    q->insert();
    set(*q, "ab", "never stored");
    q->deleteRecord();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(file(), "1:a1:c1,2:a2:c2");
    q->edit();
    set(*q, "ab", "lost");
    q->deleteRecord();
    EXPECT_EQ(file(), "2:a2:c2");
    EXPECT_EQ(shown(*q, "ab"), "a2");
    q->deleteRecord();
    EXPECT_TRUE(q->isEmpty());
    EXPECT_EQ(failureOf([&] { q->deleteRecord(); }),
              "ADOQuery1: Cannot perform this operation on an empty dataset");
    q->edit();  // no record at all: a new one
    EXPECT_EQ(q->state(), TDataSetState::dsInsert);
    set(*q, "ab", "");
    q->post();
    EXPECT_EQ(test::queryText("1234.mdb", "SELECT quote(ab) || quote(cf) FROM 資料表1"), "''NULL");
}

TEST_F(RecordCommands, ReadOnlyResultsAndAClosedQueryRefuseEveryChange) {
    test::execSql("1234.mdb",
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT); INSERT INTO t VALUES (1, 'a');"
                  "CREATE VIEW 資料表1 AS SELECT * FROM t;");
    struct Case {
        const char* label;
        std::function<void()> prepare;
        const char* message;
        TDataSetState stateAfter;
    };
    const Case cases[] = {
        {"view", [] {}, "ADOQuery1: Cannot modify a read-only dataset", TDataSetState::dsBrowse},
        {"read-only file", [] { ::chmod("1234.mdb", 0444); },
         "ADOQuery1: Cannot modify a read-only dataset", TDataSetState::dsBrowse},
        {"closed", [] { std::rename("1234.mdb", "elsewhere.mdb"); },
         "ADOQuery1: Cannot perform this operation on a closed dataset", TDataSetState::dsInactive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        failures.messages.clear();
        auto q = makeQuery();
        for (auto op : std::vector<std::function<void()>>{[&] { q->edit(); }, [&] { q->insert(); },
                                                          [&] { q->append(); }}) {
            EXPECT_EQ(failureOf(op), c.message);
            EXPECT_EQ(q->state(), c.stateAfter);
        }
    }
    auto closed = makeQuery();
    for (auto op : std::vector<std::function<void()>>{
             [&] { closed->deleteRecord(); }, [&] { closed->first(); }, [&] { closed->last(); },
             [&] { closed->moveBy(1); }})
        EXPECT_EQ(failureOf(op), "ADOQuery1: Cannot perform this operation on a closed dataset");
}

}  // namespace
}  // namespace tf
