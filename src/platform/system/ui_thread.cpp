#include "ui_thread.h"

#include <mutex>
#include <utility>

namespace tf {
namespace {
std::mutex posterMutex;
UiPoster& installed() {
    static UiPoster poster;
    return poster;
}
}  // namespace

bool postToUiThread(UiTask task) {
    // Held while posting, so that the poster cannot be removed half-way through a call.
    const std::lock_guard lock(posterMutex);
    if (!installed())
        return false;
    installed()(std::move(task));
    return true;
}

void setUiPoster(UiPoster poster) {
    const std::lock_guard lock(posterMutex);
    installed() = std::move(poster);
}

namespace {
// Set and used on the user interface's thread alone.
UiTimer& timer() {
    static UiTimer one;
    return one;
}
}  // namespace

bool postToUiThreadAfter(std::chrono::milliseconds delay, UiTask task) {
    if (!timer())
        return postToUiThread(std::move(task));
    timer()(delay, std::move(task));
    return true;
}

void setUiTimer(UiTimer t) {
    timer() = std::move(t);
}

}  // namespace tf
