#include "socket_wait.h"

#include <poll.h>

#include <cerrno>

namespace tf::ado::postgres {

bool waitForSocket(int socket, SocketWait wait, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    pollfd p{};
    p.fd = socket;
    p.events = static_cast<short>((wait != SocketWait::Write ? POLLIN : 0) |
                                  (wait != SocketWait::Read ? POLLOUT : 0));
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0)
            return true;  // an error or a hang-up counts too: libpq then reports what it was
        if (n < 0 && errno != EINTR)
            return true;  // a bad socket: the next libpq call says so
        if (n == 0)
            return false;
    }
}

}  // namespace tf::ado::postgres
