#pragma once
// How much room the rows of one result may take. In memory: half of the machine's physical
// memory, or half of the room the process's control group leaves it where that is less. In a
// spill file (spill_file.h): the free space of its folder's disk, less a reserve. A test may
// set less for both. A result larger than that (an endless one among them) is read up to
// there, and the rows read so far are what the snapshot holds.

#include <cstddef>
#include <filesystem>

namespace tf::ado {

class SpillFile;

struct SnapshotBudget {
    std::size_t bytes = 0;
    std::filesystem::path folder;  // the spill file's; empty for memory
};

// The budget for rows held in `spill`, or in memory where it is null.
SnapshotBudget snapshotBudget(const SpillFile* spill = nullptr);
// For tests: a smaller budget; 0 goes back to the machine's.
void setSnapshotBudget(std::size_t bytes);

}  // namespace tf::ado
