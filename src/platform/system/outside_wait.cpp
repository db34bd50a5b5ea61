#include "outside_wait.h"

#include <poll.h>

#include <array>
#include <cerrno>
#include <thread>
#include <utility>

namespace tf {
namespace {

struct Installed {
    OutsideWaiter waiter;
    std::thread::id thread;
};

Installed& installed() {
    static Installed one;
    return one;
}

}  // namespace

WaitEnd pollDescriptor(const DescriptorWait& what, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    std::array<pollfd, 2> p{};
    p[0].fd = what.descriptor;
    p[0].events = static_cast<short>((what.read ? POLLIN : 0) | (what.write ? POLLOUT : 0));
    p[1].fd = what.stop;  // poll passes over a negative one
    p[1].events = POLLIN;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            return WaitEnd::TimedOut;
        const int n = ::poll(p.data(), p.size(), static_cast<int>(left));
        if (n > 0)
            return p[1].revents != 0 ? WaitEnd::GivenUp : WaitEnd::Ready;
        if (n < 0 && errno != EINTR)
            return WaitEnd::Ready;  // a bad descriptor: the next call on it says so
        if (n == 0)
            return WaitEnd::TimedOut;
    }
}

WaitEnd waitForDescriptor(const DescriptorWait& what, std::chrono::milliseconds timeout) {
    // Read without a lock: other threads only compare the id, set before any of them started;
    // the waiter itself is set, used and taken away on its own thread alone.
    const Installed& one = installed();
    if (one.thread == std::this_thread::get_id() && one.waiter)
        return one.waiter(what, timeout);
    return pollDescriptor(what, timeout);
}

void setOutsideWaiter(OutsideWaiter waiter) {
    Installed& one = installed();
    one.waiter = std::move(waiter);
    one.thread = std::this_thread::get_id();
}

}  // namespace tf
