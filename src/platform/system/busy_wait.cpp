#include "busy_wait.h"

#include <cassert>
#include <utility>

namespace tf {
namespace {
std::function<void(bool)>& indicator() {
    static std::function<void(bool)> shown;
    return shown;
}
int depth = 0;  // waits under way, on the one thread that waits
}  // namespace

BusyWait::BusyWait() {
    if (depth++ == 0 && indicator())
        indicator()(true);
}

BusyWait::~BusyWait() {
    assert(depth > 0);
    if (--depth == 0 && indicator())
        indicator()(false);
}

void BusyWait::setIndicator(std::function<void(bool)> shown) {
    indicator() = std::move(shown);
}

}  // namespace tf
