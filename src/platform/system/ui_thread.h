#pragma once
// Work that a background thread hands to the thread that runs the user interface, for layers
// that know nothing of windows: rows read in the background join the snapshot there.

#include <chrono>
#include <functional>

namespace tf {

using UiTask = std::function<void()>;
using UiPoster = std::function<void(UiTask)>;
using UiTimer = std::function<void(std::chrono::milliseconds, UiTask)>;

// Runs `task` soon on the user interface's thread, after what is already waiting there; any
// thread may post. False when no user interface is there to run it: the task is dropped.
bool postToUiThread(UiTask task);

// Installed by the user interface; null removes it. Safe while other threads post.
void setUiPoster(UiPoster poster);

// Runs `task` on the user interface's thread once `delay` has passed; from that thread only.
// Where the user interface set no timer, as soon as postToUiThread would. False when no user
// interface is there to run it.
bool postToUiThreadAfter(std::chrono::milliseconds delay, UiTask task);

// Installed by the user interface on its thread; null removes it.
void setUiTimer(UiTimer timer);

}  // namespace tf
