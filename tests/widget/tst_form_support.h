#pragma once
// Shared pieces of the window tests: failures that reach the application object are recorded
// instead of shown, and the main window is built in a directory that holds the demo database.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "demo_database.h"
#include "platform/forms/form.h"
#include "support/failure_recorder.h"
#include "support/temp_dir.h"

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

}  // namespace tf::test
