#pragma once
// Waiting on a connection's socket with a bound: libpq's own blocking calls would wait for ever
// for a server that stopped answering. On the window's thread the windows go on painting
// meanwhile, and the person may give the wait up (platform/system/outside_wait.h).

#include <chrono>

#include "platform/system/outside_wait.h"

namespace tf::ado::postgres {

enum class SocketWait { Read, Write, ReadOrWrite };

// `stop`: a descriptor whose readiness ends the wait as given up (outside_wait.h), or -1.
WaitEnd waitForSocket(int socket, SocketWait wait, std::chrono::milliseconds timeout,
                      int stop = -1);

}  // namespace tf::ado::postgres
