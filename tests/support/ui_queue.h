#pragma once
// A stand-in for the user interface's thread: what background threads post waits here until
// the test runs it, on the test's own thread, as an event loop would.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/system/ui_thread.h"

namespace tf::test {

class UiQueue {
public:
    UiQueue() {
        setUiPoster([this](UiTask task) {
            {
                const std::lock_guard lock(mutex_);
                tasks_.push_back(std::move(task));
            }
            posted_.notify_all();
        });
    }
    ~UiQueue() { setUiPoster(nullptr); }
    UiQueue(const UiQueue&) = delete;
    UiQueue& operator=(const UiQueue&) = delete;

    // Runs what is posted, as it comes, until `done` holds; false when nothing came for a
    // minute while it did not (a hang, for the caller to report).
    bool runUntil(const std::function<bool()>& done) {
        while (!done()) {
            UiTask task;
            {
                std::unique_lock lock(mutex_);
                if (!posted_.wait_for(lock, std::chrono::minutes(1),
                                      [this] { return !tasks_.empty(); }))
                    return false;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<UiTask> tasks_;
};

}  // namespace tf::test
