#pragma once
// Qt's side of handing work to the user interface's thread: a task runs in the event loop,
// after what is queued there, guarded like any code Qt calls. While an operation waits
// (operation_scope.h) the task is held, and runs once the operation is over: the rows that a
// task brings would change the data under the operation.

#include "platform/system/ui_thread.h"

namespace tf {

// A UiPoster (ui_thread.h); safe from any thread while the application object lives.
void postToEventLoop(UiTask task);

// A UiTimer (ui_thread.h): the task is posted as postToEventLoop posts it once `delay` passed.
void postToEventLoopAfter(std::chrono::milliseconds delay, UiTask task);

}  // namespace tf
