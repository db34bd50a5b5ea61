#pragma once
// Qt's side of handing work to the user interface's thread: a task runs in the event loop,
// after what is queued there, guarded like any code Qt calls.

#include "platform/system/ui_thread.h"

namespace tf {

// A UiPoster (ui_thread.h); safe from any thread while the application object lives.
void postToEventLoop(UiTask task);

// While one lives, tasks that come due are held, and run in their order once the last one is
// gone: the event loop turns during a wait for a server, and the work that the tasks do (rows
// that arrived) would change the data under the statement waited for. Window's thread only.
class PostedTasksHeld {
public:
    PostedTasksHeld();
    ~PostedTasksHeld();
    PostedTasksHeld(const PostedTasksHeld&) = delete;
    PostedTasksHeld& operator=(const PostedTasksHeld&) = delete;
};

}  // namespace tf
