#pragma once
// The message of the failure an action raises, for comparing with the exact text a user reads.

#include <functional>
#include <string>

#include "platform/system/exception.h"

namespace tf::test {

// A failure of another class than `E` is not caught: the test then fails on it.
template <typename E = Exception>
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const E& e) {
        return e.message();
    }
    return "(no failure)";
}

}  // namespace tf::test
