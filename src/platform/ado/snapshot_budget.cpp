#include "snapshot_budget.h"

#include <unistd.h>

#include <atomic>

namespace tf::ado {
namespace {
std::atomic<std::size_t> chosen{0};

// Half: the rest is for the program's other needs and for everything else on the machine.
std::size_t machineBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::size_t{1} << 30;  // unknown: a size any machine running this has
    return static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize) / 2;
}
}  // namespace

std::size_t snapshotBudget() {
    const std::size_t set = chosen.load(std::memory_order_relaxed);
    return set ? set : machineBudget();
}

void setSnapshotBudget(std::size_t bytes) {
    chosen.store(bytes, std::memory_order_relaxed);
}

}  // namespace tf::ado
