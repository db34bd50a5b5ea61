#pragma once
// How much memory the rows of one result may take: half of the machine's physical memory, or
// half of the room the process's control group leaves it where that is less; unless a test
// sets less. A result larger than that (an endless one among them) is read up to
// there, and the rows read so far are what the snapshot holds.

#include <cstddef>

namespace tf::ado {

std::size_t snapshotBudget();
// For tests: a smaller budget; 0 goes back to the machine's.
void setSnapshotBudget(std::size_t bytes);

}  // namespace tf::ado
