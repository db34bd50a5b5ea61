/*
 * Picks how many bytes a result's rows may take: the process-wide override when set, otherwise the
 * spill file's room or the memory budget.
 */
#include "snapshot_budget.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/system/memory_limit.h"
#include "spill_file.h"

namespace tf::ado {
namespace {
// Zero means no override, so a budget of zero bytes cannot be forced.
std::atomic<std::size_t> chosen{0};

}  // namespace

SnapshotBudget snapshotBudget(const SpillFile* spill) {
    SnapshotBudget budget;
    if (spill)
        budget.folder = spill->folder();
    if (const std::size_t set = chosen.load(std::memory_order_relaxed))
        budget.bytes = set;
    else
        budget.bytes = spill ? spill->room() : memoryBudget();
    return budget;
}

void setSnapshotBudget(std::size_t bytes) {
    chosen.store(bytes, std::memory_order_relaxed);
}

}  // namespace tf::ado
