// The dataset operations behind the two commands and the grid, on whichever engine the program
// instantiates them with: what reaches the table, what stays pending after a failure, and what
// another program's changes do. Every engine gives the same answers, apart from the texts the
// engine writes itself.
#include "shared/record_commands_cases.h"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/datasource.h"
#include "platform/db/field_display.h"
#include "platform/system/exception.h"
#include "support/failure_of.h"

namespace tf::test {
namespace {

constexpr const char* kChangedMeanwhileStored =
    "The row was changed or deleted by another program after it was read; nothing was stored";
constexpr const char* kChangedMeanwhileDeleted =
    "The row was changed or deleted by another program after it was read; nothing was deleted";

TEST_P(RecordCommands, NewRecordIsStoredWhereItWasBegunAndStaysCurrent) {
    auto q = open(", req TEXT NOT NULL DEFAULT 'r'");
    q->moveBy(1);
    q->insert();
    EXPECT_EQ(q->recNo(), 1u);
    EXPECT_EQ(q->recordCount(), 3u);
    set(*q, "ab", "new");
    q->post();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recNo(), 1u);
    EXPECT_EQ(shown(*q, "ab"), "new");
    EXPECT_EQ(q->fieldByName("id").displayText(), "3");  // numbered by the engine, read back
    EXPECT_EQ(shown(*q, "req"), "r");                    // the column's default, read back
    EXPECT_EQ(q->field(1).displayTextAt(2), "a2");
    q->append();
    EXPECT_EQ(q->recNo(), 3u);
    set(*q, "cf", "last");
    q->post();
    EXPECT_EQ(q->recNo(), 3u);
    EXPECT_EQ(engine().rows(), "1:a1:c1,2:a2:c2,3:new:-,4:-:last");
    q->edit();
    EXPECT_EQ(failureOf([&] { q->fieldByName("id").setValue(Variant(std::string("9"))); }),
              "Field 'id' cannot be modified");
}

TEST_P(RecordCommands, SettlingStoresWhatChangedAndDropsWhatDidNot) {
    auto q = open();
    engine().logUpdates();
    q->edit();
    q->moveBy(1);  // nothing assigned: dropped, nothing sent
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recNo(), 1u);
    q->edit();
    set(*q, "ab", "moved");
    q->first();  // assigned: stored first
    EXPECT_EQ(q->recNo(), 0u);
    EXPECT_EQ(engine().rows(), "1:a1:c1,2:moved:c2");
    q->insert();
    q->insert();  // the untouched first one is dropped
    EXPECT_EQ(q->recordCount(), 3u);
    q->last();
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(q->recNo(), 1u);
    q->moveBy(5);  // past the last: nothing
    EXPECT_EQ(q->recNo(), 1u);
    EXPECT_EQ(engine().text("SELECT count(*) FROM log"), "1");
    EXPECT_EQ(failureOf([&] { q->post(); }), "ADOQuery1: Dataset not in edit or insert mode");
}

// The first data-aware control with unwritten input writes it when a record is settled or
// posted, before anything is decided; it is asked once per store, so a typed text is converted
// once.
TEST_P(RecordCommands, ControlsWriteTheirPendingInputFirst) {
    auto q = open();
    struct CellEditor : TDataLink {
        TADOQuery* q = nullptr;
        const char* pending = nullptr;
        int asked = 0;
        void dataEvent(DataEvent event, const TField*) override {
            asked += event == DataEvent::UpdateRecord ? 1 : 0;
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
    editor.asked = 0;
    q->insert();  // the typed text makes the record modified, so it is stored
    EXPECT_EQ(engine().rows(), "1:a1:typed,2:a2:c2");
    EXPECT_EQ(editor.asked, 1);
    q->cancel();
    // A post asks too, before it stores.
    q->edit();
    editor.pending = "from the cell";
    set(*q, "ab", "box");
    editor.asked = 0;
    q->post();
    EXPECT_EQ(engine().rows(), "1:box:from the cell,2:a2:c2");
    EXPECT_EQ(editor.asked, 1);
    source.removeLink(&editor);

    source.setStoredProperty("AutoEdit", false);
    source.edit();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
}

TEST_P(RecordCommands, RefusedStoreKeepsEveryValuePendingAndCancelSendsNothing) {
    auto q = open(", req TEXT NOT NULL DEFAULT 'r', u TEXT UNIQUE");
    engine().exec(R"(UPDATE "資料表1" SET u = 'taken' WHERE id = 2)");
    engine().logUpdates();
    const std::string before = engine().stored();

    // A new record missing a required value: the engine's text, with no prefix.
    q->insert();
    set(*q, "ab", "x");
    set(*q, "cf", "y");
    set(*q, "req", "");
    q->fieldByName("req").setValue(Variant::null());
    EXPECT_EQ(failureOf([&] { q->post(); }), engine().notNullRefusal("req"));
    EXPECT_EQ(q->state(), TDataSetState::dsInsert);
    EXPECT_EQ(shown(*q, "ab"), "x");
    EXPECT_EQ(shown(*q, "cf"), "y");
    EXPECT_EQ(q->recordCount(), 3u);
    q->cancel();
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(engine().stored(), before);

    // A change that cannot be stored stops the insert that would settle it.
    q->edit();
    set(*q, "u", "taken");
    EXPECT_EQ(failureOf([&] { q->insert(); }), engine().uniqueRefusal("u"));
    EXPECT_EQ(q->state(), TDataSetState::dsEdit);
    EXPECT_EQ(q->recordCount(), 2u);
    EXPECT_EQ(shown(*q, "u"), "taken");
    set(*q, "u", "free");
    q->post();
    EXPECT_EQ(engine().text(R"(SELECT u FROM "資料表1" WHERE id = 1)"), "free");
    EXPECT_EQ(engine().text("SELECT count(*) FROM log"), "1");  // the refused store left nothing
}

// Another program changed or deleted the row since it was read: nothing of ours is written,
// theirs survives, and our values stay pending, refused again on a second try. The row is read
// again meanwhile: once nothing pending rests on it (Esc, or at once for a refused delete) it
// shows as it is now, or leaves when it was deleted, and the next change starts from there.
TEST_P(RecordCommands, AnotherProgramsChangeIsNeverOverwrittenAndCanBeResolved) {
    struct Case {
        const char* theirs;
        bool deleteIt;
        const char* message;
        const char* rowsAfter;
        const char* shownThen;  // the second record's "ab:cf" once it caught up; "" when gone
        const char* rowsResolved;
    };
    const Case cases[] = {
        {R"(UPDATE "資料表1" SET ab = 'theirs' WHERE id = 2)", false, kChangedMeanwhileStored,
         "1:a1:c1,2:theirs:c2", "theirs:c2", "1:a1:c1,2:theirs:mine"},
        {R"(DELETE FROM "資料表1" WHERE id = 2)", false, kChangedMeanwhileStored, "1:a1:c1", "",
         "1:a1:c1"},
        {R"(UPDATE "資料表1" SET cf = 'theirs' WHERE id = 2)", true, kChangedMeanwhileDeleted,
         "1:a1:c1,2:a2:theirs", "a2:theirs", "1:a1:c1"},
        {R"(DELETE FROM "資料表1" WHERE id = 2)", true, kChangedMeanwhileDeleted, "1:a1:c1", "",
         "1:a1:c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs);
        auto q = open();
        q->moveBy(1);
        if (!c.deleteIt) {
            q->edit();
            set(*q, "ab", "mine");
        }
        engine().exec(c.theirs);
        EXPECT_EQ(failureOf([&] { c.deleteIt ? q->deleteRecord() : q->post(); }), c.message);
        EXPECT_EQ(engine().rows(), c.rowsAfter);
        if (!c.deleteIt) {
            EXPECT_EQ(q->state(), TDataSetState::dsEdit);
            EXPECT_EQ(shown(*q, "ab"), "mine");
            EXPECT_EQ(shown(*q, "cf"), "c2");  // as read, while our values rest on it
            EXPECT_EQ(failureOf([&] { q->post(); }), c.message);
            EXPECT_EQ(engine().rows(), c.rowsAfter);
            EXPECT_EQ(q->recordCount(), 2u);
            q->cancel();
        }
        EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
        if (*c.shownThen == 0) {
            EXPECT_EQ(q->recordCount(), 1u);
            EXPECT_EQ(q->recNo(), 0u);
            EXPECT_EQ(shown(*q, "ab"), "a1");
            continue;
        }
        EXPECT_EQ(q->recordCount(), 2u);
        EXPECT_EQ(shown(*q, "ab") + ":" + shown(*q, "cf"), c.shownThen);
        if (c.deleteIt) {
            q->deleteRecord();
        } else {
            q->edit();
            set(*q, "cf", "mine");
            q->post();
        }
        EXPECT_EQ(engine().rows(), c.rowsResolved);
    }
    // A column we do not write may change meanwhile: both changes are kept.
    auto q = open();
    q->edit();
    set(*q, "ab", "mine");
    engine().exec(R"(UPDATE "資料表1" SET cf = 'theirs' WHERE id = 1)");
    q->post();
    EXPECT_EQ(engine().rows(), "1:mine:theirs,2:a2:c2");
}

// Two windows on one table, as two people have them: neither overwrites the other.
TEST_P(RecordCommands, TwoWindowsOnOneTableNeverOverwriteEachOther) {
    auto first = open();
    auto second = query();
    first->edit();
    set(*first, "ab", "first");
    second->edit();
    set(*second, "ab", "second");
    first->post();
    EXPECT_EQ(failureOf([&] { second->post(); }), kChangedMeanwhileStored);
    EXPECT_EQ(second->state(), TDataSetState::dsEdit);
    second->cancel();
    second->edit();
    set(*second, "cf", "second");  // a column the first did not change
    second->post();
    EXPECT_EQ(engine().rows(), "1:first:second,2:a2:c2");
    // The second window read the first one's change back with the row it stored; the first
    // window sees the second's only when it is opened again.
    EXPECT_EQ(shown(*second, "ab"), "first");
    EXPECT_EQ(shown(*first, "cf"), "c1");
}

TEST_P(RecordCommands, DeleteDropsANewRecordAndTakesAnEditedOneWithItsChanges) {
    auto q = open();
    q->insert();
    set(*q, "ab", "never stored");
    q->deleteRecord();
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(engine().rows(), "1:a1:c1,2:a2:c2");
    q->edit();
    set(*q, "ab", "lost");
    q->deleteRecord();
    EXPECT_EQ(engine().rows(), "2:a2:c2");
    EXPECT_EQ(shown(*q, "ab"), "a2");
    q->deleteRecord();
    EXPECT_TRUE(q->isEmpty());
    EXPECT_EQ(failureOf([&] { q->deleteRecord(); }),
              "ADOQuery1: Cannot perform this operation on an empty dataset");
    q->edit();  // no record at all: a new one
    EXPECT_EQ(q->state(), TDataSetState::dsInsert);
    set(*q, "ab", "");
    q->post();
    // An empty text is stored as one, and a value never given as null.
    EXPECT_EQ(engine().text("SELECT coalesce('''' || ab || '''', 'NULL') || "
                            R"(coalesce('''' || cf || '''', 'NULL') FROM "資料表1")"),
              "''NULL");
}

// A text column without a size gives a field without one, which the grid's editor then holds
// whole; a text far longer than a line editor's usual limit goes in and comes back whole.
TEST_P(RecordCommands, ALongTextIsStoredWhole) {
    auto q = open(", notes TEXT");
    TField& notes = q->fieldByName("notes");
    EXPECT_EQ(notes.size(), 0);
    EXPECT_TRUE(editableInCell(notes));
    EXPECT_EQ(editorLimit(notes), 0);
    const std::string text(70003, 'x');
    q->edit();
    notes.setText(text);
    q->post();
    EXPECT_EQ(engine().text(R"(SELECT length(notes) FROM "資料表1" WHERE id = 1)"), "70003");
    EXPECT_EQ(notes.editText(), text);
}

// A view opens read-only; a query that could not open stays closed, with its failure shown
// once. Neither lets anything change.
TEST_P(RecordCommands, ReadOnlyResultsAndAClosedQueryRefuseEveryChange) {
    engine().freshTable();
    engine().exec(R"(ALTER TABLE "資料表1" RENAME TO t; CREATE VIEW "資料表1" AS SELECT * FROM t)");
    auto view = query();
    EXPECT_EQ(view->recordCount(), 2u);

    auto closed = makeQuery(engine().unreachableConnection());
    ASSERT_EQ(failures.messages.size(), 1u);
    EXPECT_NE(failures.messages[0].find(engine().unreachableFailure()), std::string::npos)
        << failures.messages[0];
    EXPECT_FALSE(closed->active());

    struct Case {
        const char* label;
        TADOQuery* q;
        const char* message;
        TDataSetState stateAfter;
    };
    const Case cases[] = {
        // The file says why after these words (a view); the server does not.
        {"view", view.get(), "ADOQuery1: Cannot modify a read-only dataset",
         TDataSetState::dsBrowse},
        {"closed", closed.get(), "ADOQuery1: Cannot perform this operation on a closed dataset",
         TDataSetState::dsInactive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (auto op : std::vector<std::function<void()>>{
                 [&] { c.q->edit(); }, [&] { c.q->insert(); }, [&] { c.q->append(); }}) {
            EXPECT_TRUE(failureOf(op).starts_with(c.message)) << failureOf(op);
            EXPECT_EQ(c.q->state(), c.stateAfter);
        }
    }
    for (auto op : std::vector<std::function<void()>>{
             [&] { closed->deleteRecord(); }, [&] { closed->first(); }, [&] { closed->last(); },
             [&] { closed->moveBy(1); }})
        EXPECT_EQ(failureOf(op), "ADOQuery1: Cannot perform this operation on a closed dataset");
}

}  // namespace
}  // namespace tf::test
