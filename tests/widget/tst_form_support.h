#pragma once
// Shared pieces of the window tests: failures that reach the application object are recorded
// instead of shown, and the main window is built in a directory that holds the demo database.

#include <exception>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "demo_database.h"
#include "platform/forms/form.h"
#include "platform/system/escape.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"

namespace tf::test {

// Records every failure handed to "handle an escaped failure" while it lives.
class FailureRecorder {
public:
    FailureRecorder() {
        previous_ = setEscapedFailureHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Exception& failure) {
                messages.push_back(failure.message());
            } catch (...) {
                messages.push_back("<not an Exception>");
            }
        });
    }
    ~FailureRecorder() { setEscapedFailureHandler(std::move(previous_)); }
    FailureRecorder(const FailureRecorder&) = delete;
    FailureRecorder& operator=(const FailureRecorder&) = delete;

    std::vector<std::string> messages;

private:
    EscapedFailureHandler previous_;
};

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
