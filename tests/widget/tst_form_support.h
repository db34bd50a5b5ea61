#pragma once
// Shared pieces of the window tests: failures that reach the application object are recorded
// instead of shown, and the main window is built in a directory that holds the demo database.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include "data/ado_query.h"
#include "demo_database.h"
#include "platform/forms/form.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "support/failure_recorder.h"
#include "support/temp_dir.h"
#include "ui/unit1.h"

namespace tf::test {

// The working directory for one test, with or without the demo database 1234.mdb in it.
class WorkingDirectory {
public:
    explicit WorkingDirectory(bool withDatabase) : dir_(true) {
        if (withDatabase)
            demo::createDemoDatabase(dir_.file("1234.mdb"));
    }

private:
    TempDir dir_;
};

inline QWidget* childNamed(const TForm& form, const char* name) {
    return form.window()->findChild<QWidget*>(QString::fromLatin1(name));
}

// Shows the window and waits until it is the active window with its frame in place.
inline bool showAndActivate(TForm& form) {
    form.window()->show();
    return QTest::qWaitForWindowActive(form.window());
}

// The dataset state as the tests name it.
inline QString stateName(TDataSetState s) {
    switch (s) {
        case TDataSetState::dsInactive:
            return "closed";
        case TDataSetState::dsBrowse:
            return "browse";
        case TDataSetState::dsEdit:
            return "edit";
        case TDataSetState::dsInsert:
            return "insert";
    }
    return {};
}

// The main window, as the program builds it, on a 資料表1 the test makes with `schema`; with no
// schema there is no file, and the query stays closed. Failures of the opening are kept apart.
struct OwnTableWindow {
    explicit OwnTableWindow(const char* schema) : dir(true) {
        if (schema)
            test::execSql("1234.mdb", schema);
    }
    // Made by the test once its rows are in place.
    void create() {
        form = std::make_unique<TForm1>(nullptr);
        form->readDefinition();
        opening = failures.messages;
        failures.messages.clear();
    }
    TADOQuery& query() { return *form->ADOQuery1; }
    QAbstractButton* button(const char* name) {
        return qobject_cast<QAbstractButton*>(childNamed(*form, name));
    }
    // One column of every row of the file, in key order; '-' for NULL, "NULL" without rows.
    QString file(const std::string& column) {
        return QString::fromStdString(test::queryText(
            "1234.mdb", "SELECT group_concat(ifnull(" + column +
                            ", '-'), ',') FROM (SELECT * FROM 資料表1 ORDER BY id)"));
    }

    TempDir dir;
    FailureRecorder failures;
    std::vector<std::string> opening;
    std::unique_ptr<TForm1> form;
};

// Three rows of four columns, for the grid's tests.
inline constexpr const char* kThreeRows =
    "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5), cf TEXT(50), n INT);"
    "INSERT INTO 資料表1 (ab, cf, n) VALUES ('a1', 'c1', 1), ('a2', 'c2', 2), ('a3', 'c3', 3);";

// The main window on its own 資料表1, shown, with the focus in the grid on the first cell, and
// keys pressed as a person presses them.
struct GridWindow : OwnTableWindow {
    explicit GridWindow(const char* schema = kThreeRows) : OwnTableWindow(schema) {
        create();
        QVERIFY(showAndActivate(*form));
        grid().view()->setFocus();
        QTRY_VERIFY(grid().view()->hasFocus());
    }
    TDBGrid& grid() { return *form->DBGrid1; }
    QWidget* focus() { return QApplication::focusWidget(); }
    // Keys by name, one at a time, to whatever has the focus then (the editor opens on the
    // way): "S-" holds Shift and "C-" Ctrl ("C-S-End"); a single character is that key; a
    // longer word that names no key is typed character by character.
    void keys(const QString& sequence) {
        for (const QString& key : sequence.split(' ', Qt::SkipEmptyParts))
            press(key);
    }
    void press(QString key) {
        static const std::map<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> named = {
            {"Up", {Qt::Key_Up, {}}},
            {"Down", {Qt::Key_Down, {}}},
            {"Left", {Qt::Key_Left, {}}},
            {"Right", {Qt::Key_Right, {}}},
            {"Home", {Qt::Key_Home, {}}},
            {"End", {Qt::Key_End, {}}},
            {"PgUp", {Qt::Key_PageUp, {}}},
            {"PgDn", {Qt::Key_PageDown, {}}},
            {"Tab", {Qt::Key_Tab, {}}},
            {"BackTab", {Qt::Key_Backtab, Qt::ShiftModifier}},
            {"Ins", {Qt::Key_Insert, {}}},
            {"Esc", {Qt::Key_Escape, {}}},
            {"F2", {Qt::Key_F2, {}}},
            {"Enter", {Qt::Key_Return, {}}},
            {"Del", {Qt::Key_Delete, {}}},
            {"BS", {Qt::Key_Backspace, {}}},
        };
        Qt::KeyboardModifiers mods;
        while (key.size() > 2 && (key.startsWith("S-") || key.startsWith("C-"))) {
            mods |= key.startsWith("S-") ? Qt::ShiftModifier : Qt::ControlModifier;
            key = key.mid(2);
        }
        if (auto it = named.find(key); it != named.end()) {
            QTest::keyClick(focus(), it->second.first, mods | it->second.second);
        } else if (key.size() == 1) {
            // Ctrl+A is the key A, whatever case the name is written in.
            const QChar c = mods & Qt::ControlModifier ? key.at(0).toLower() : key.at(0);
            QTest::keyClick(focus(), c.toLatin1(), mods);
        } else {
            QVERIFY2(mods == Qt::NoModifier, qPrintable("no key is named " + key));
            for (QChar c : key)
                QTest::keyClick(focus(), c.toLatin1());
        }
        // What the event loop does between two key presses, deleting what was let go included.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace tf::test
