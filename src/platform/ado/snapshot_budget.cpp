#include "snapshot_budget.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/system/memory_limit.h"
#include "spill_file.h"

namespace tf::ado {
namespace {
std::atomic<std::size_t> chosen{0};

// Half of the room: the rest is for the program's other needs and for everything else on the
// machine, or in the group. The room is physical memory, or less where the process's control
// group limits it: a group's limit is where the system stops the program, without a word.
std::size_t machineBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::size_t room = std::size_t{2} << 30;  // unknown: a size any machine running this has
    if (pages > 0 && pageSize > 0)
        room = static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
    if (const std::optional<std::size_t> group = memoryRoom())
        room = std::min(room, *group);
    return room / 2;
}
}  // namespace

SnapshotBudget snapshotBudget(const SpillFile* spill) {
    SnapshotBudget budget;
    if (spill)
        budget.folder = spill->folder();
    if (const std::size_t set = chosen.load(std::memory_order_relaxed))
        budget.bytes = set;
    else
        budget.bytes = spill ? spill->room() : machineBudget();
    return budget;
}

void setSnapshotBudget(std::size_t bytes) {
    chosen.store(bytes, std::memory_order_relaxed);
}

}  // namespace tf::ado
