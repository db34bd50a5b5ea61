#include "socket_wait.h"

namespace tf::ado::postgres {

WaitEnd waitForSocket(int socket, SocketWait wait, std::chrono::milliseconds timeout) {
    return waitForDescriptor({socket, wait != SocketWait::Write, wait != SocketWait::Read, {}},
                             timeout);
}

}  // namespace tf::ado::postgres
