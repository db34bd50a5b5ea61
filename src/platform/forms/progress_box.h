#pragma once
// How far a long operation has come, in a box of its operation scope's own (operation_scope.h):
// it shows once the operation has gone on for a moment, and its Cancel (or Esc in it) gives the
// operation up.

#include <chrono>
#include <cstddef>
#include <memory>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "operation_scope.h"

class QProgressDialog;
class QWidget;

namespace tf {

class ProgressBox {
public:
    // Over the window that has the keys. `total`: how many steps there are, 0 when nobody knows.
    ProgressBox(OperationScope& scope, std::size_t total,
                std::chrono::milliseconds after = std::chrono::seconds(1));
    // The keys go back where they were, as after any box.
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    // Says what is being done and how far it is (`done` of the total); nothing until the moment
    // has passed.
    void show(const QString& label, std::size_t done = 0);
    // Whether the box was cancelled (a program may cancel it without its signal).
    bool cancelled() const;
    // Whether the moment has passed and the box is not shown yet.
    bool due() const { return !dialog_ && clock_.elapsed() >= after_.count(); }

private:
    OperationScope& scope_;
    std::size_t total_;
    std::chrono::milliseconds after_;
    QElapsedTimer clock_;
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    std::unique_ptr<QProgressDialog> dialog_;
};

// A long piece of work on the window's thread, done in steps (a paste's rows, a copy's): between
// them the window is served in the work's own operation scope, often enough that a close is
// taken at once, and a progress box says how far it is once it has gone on for a moment. The
// work is given up when the box is cancelled, a window is closed or the program is asked to end.
class ProgressSteps {
public:
    ProgressSteps(QString label, std::size_t total,
                  std::chrono::milliseconds after = std::chrono::seconds(1));

    // Before step `done` (counted from 0): now and then serves the window; throws EAbort once
    // the work was given up.
    void at(std::size_t done);

private:
    QString label_;
    OperationScope scope_;
    ProgressBox box_;
    QElapsedTimer sinceTurn_;
};

}  // namespace tf
