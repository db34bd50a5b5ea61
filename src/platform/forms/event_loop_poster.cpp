#include "event_loop_poster.h"

#include <cassert>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

#include "guard.h"

namespace tf {
namespace {

// Touched on the window's thread only: where posted tasks run.
int holders = 0;
std::vector<UiTask>& heldTasks() {
    static std::vector<UiTask> tasks;
    return tasks;
}

void runOrHold(UiTask& task) {
    if (holders > 0)
        heldTasks().push_back(std::move(task));
    else
        guarded(task);
}

}  // namespace

void postToEventLoop(UiTask task) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [task = std::move(task)]() mutable { runOrHold(task); },
        Qt::QueuedConnection);
}

PostedTasksHeld::PostedTasksHeld() {
    ++holders;
}

PostedTasksHeld::~PostedTasksHeld() {
    assert(holders > 0);
    if (--holders > 0)
        return;
    // Queued again rather than run here: the holder ends inside the statement's call, and the
    // tasks must come after it, as they would have without the wait.
    for (UiTask& task : std::exchange(heldTasks(), {}))
        postToEventLoop(std::move(task));
}

}  // namespace tf
