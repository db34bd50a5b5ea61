#pragma once
// Waiting on a connection's socket with a bound: libpq's own blocking calls would wait for ever
// for a server that stopped answering.

#include <chrono>

namespace tf::ado::postgres {

enum class SocketWait { Read, Write, ReadOrWrite };

// Waits until `socket` is ready as `wait` says or `timeout` has passed; returns whether it
// became ready. A signal does not end the wait early.
bool waitForSocket(int socket, SocketWait wait, std::chrono::milliseconds timeout);

}  // namespace tf::ado::postgres
