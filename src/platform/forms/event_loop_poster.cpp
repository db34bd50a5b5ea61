#include "event_loop_poster.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "guard.h"

namespace tf {

void postToEventLoop(UiTask task) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [task = std::move(task)] { guarded(task); },
        Qt::QueuedConnection);
}

}  // namespace tf
