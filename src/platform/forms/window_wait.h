#pragma once
// The window's thread waiting for the outside world (a server's answer, the end of a read)
// inside an operation scope (operation_scope.h): the windows paint, resize and answer the
// screen reader meanwhile, the person's input waits for the answer, Esc or closing a window
// gives the wait up. A wait that goes on for a while shows a progress box when it has words for
// its progress.

#include <chrono>
#include <functional>

#include "platform/system/outside_wait.h"

namespace tf {

// The outside waiter (outside_wait.h) for the window's thread: a plain wait for the first
// moment, in which most answers come, then a wait in an operation scope. `onClose` is called
// when a window is asked to close meanwhile (the close itself is refused until the wait is
// over); without one, the scope's own close handler (operation_scope.h).
WaitEnd waitKeepingWindows(const DescriptorWait& what, std::chrono::milliseconds timeout,
                           const std::function<void()>& onClose);

}  // namespace tf
