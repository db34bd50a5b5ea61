#pragma once
// Shared pieces of the window tests: failures that reach the application object are recorded
// instead of shown, and the main window is built in a directory that holds the demo database.

#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include "data/ado_query.h"
#include "demo_database.h"
#include "platform/forms/form.h"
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

}  // namespace tf::test
