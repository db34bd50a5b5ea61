#pragma once
// Qt's side of handing work to the user interface's thread: a task runs in the event loop,
// after what is queued there, guarded like any code Qt calls.

#include "platform/system/ui_thread.h"

namespace tf {

// A UiPoster (ui_thread.h); safe from any thread while the application object lives.
void postToEventLoop(UiTask task);

}  // namespace tf
