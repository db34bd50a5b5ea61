#pragma once
// Waiting for something outside the program, such as a server's answer, with a bound. On the
// window's thread a plain wait would freeze the windows; the user interface sets a waiter that
// keeps them painting meanwhile and lets the person give the wait up (Esc, closing).

#include <chrono>
#include <cstddef>
#include <functional>

namespace tf {

enum class WaitEnd { Ready, TimedOut, GivenUp };

// What to wait for on a descriptor: readable, writable, or either.
struct DescriptorWait {
    int descriptor = -1;
    bool read = false;
    bool write = false;
    // For the wait for the end of a read: how many rows have been read so far, which a wait
    // that goes on for a while shows; none for a wait with nothing to show but the busy cursor.
    std::function<std::size_t()> rowsSoFar;
    // Another descriptor, or -1: once it is readable the wait ends as given up. Another
    // thread stops the work waited for this way (the program's end stopping a read).
    int stop = -1;
};

using OutsideWaiter = std::function<WaitEnd(const DescriptorWait&, std::chrono::milliseconds)>;

// Waits until the descriptor is ready (an error or a hang-up counts as ready: the next call on
// it says what happened), `timeout` has passed, or the person gave the wait up. A signal does
// not end it early. Through the waiter on the thread that set it; a plain wait elsewhere.
WaitEnd waitForDescriptor(const DescriptorWait& what, std::chrono::milliseconds timeout);

// The plain wait, which ends as given up only through `stop`.
WaitEnd pollDescriptor(const DescriptorWait& what, std::chrono::milliseconds timeout);

// Set by the user interface on the window's thread, and taken away (nullptr) before it goes.
void setOutsideWaiter(OutsideWaiter waiter);

}  // namespace tf
