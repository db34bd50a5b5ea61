#include "event_loop_poster.h"

#include <utility>

#include <QCoreApplication>

#include "operation_scope.h"

namespace tf {

void postToEventLoop(UiTask task) {
    // The application object is made and left on the window's thread: the work runs there.
    postLater(QCoreApplication::instance(), std::move(task));
}

}  // namespace tf
