/*
 * Translates a bounded wait on a connection's socket into the general descriptor wait.
 */
#include "socket_wait.h"

namespace tf::ado::postgres {

WaitEnd waitForSocket(int socket, SocketWait wait, std::chrono::milliseconds timeout, int stop) {
    DescriptorWait what;
    what.descriptor = socket;
    // Each flag rules out only the opposite direction, so ReadOrWrite sets both.
    what.read = wait != SocketWait::Write;
    what.write = wait != SocketWait::Read;
    what.stop = stop;
    return waitForDescriptor(what, timeout);
}

}  // namespace tf::ado::postgres
