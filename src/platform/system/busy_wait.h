#pragma once
// A wait on something outside the program that a person should see: a store waiting for a
// database lock, a server slow to answer. While at least one BusyWait lives, the indicator the
// user interface installed shows it (the busy cursor); nested waits show once.

#include <functional>

namespace tf {

class BusyWait {
public:
    BusyWait();
    ~BusyWait();
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

    // Called with true when the first wait begins and false when the last one ends; none by
    // default. Set once by the user interface, on the thread that waits.
    static void setIndicator(std::function<void(bool busy)> indicator);
};

}  // namespace tf
