#include "event_loop_poster.h"

#include <utility>

#include <QCoreApplication>
#include <QTimer>

#include "operation_scope.h"

namespace tf {

void postToEventLoop(UiTask task) {
    // The application object is made and left on the window's thread: the work runs there.
    postLater(QCoreApplication::instance(), std::move(task));
}

void postToEventLoopAfter(std::chrono::milliseconds delay, UiTask task) {
    QTimer::singleShot(delay, QCoreApplication::instance(),
                       [task = std::move(task)]() mutable { postToEventLoop(std::move(task)); });
}

}  // namespace tf
