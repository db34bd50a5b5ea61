#pragma once
// The memory this process may still take before the system stops it: the limit of its control
// group less what the group uses already, the tightest on the way up to the root (cgroup v1's
// memory.limit_in_bytes and memory.usage_in_bytes, v2's memory.max and memory.current). In a
// container, a systemd slice with MemoryMax or a job with a memory limit, that is the room,
// not the machine's physical memory. None where no group limits it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tf {

std::optional<std::size_t> memoryRoom();

// What one large piece of work may hold in memory: half of the room, which is physical memory,
// or less where the process's control group limits it (the group's limit is where the system
// stops the program, without a word). The other half is for the program's other needs and for
// everything else on the machine, or in the group.
std::size_t memoryBudget();

// The same from the text of /proc/self/cgroup and a cgroup file system mounted at `root`.
std::optional<std::size_t> memoryRoom(std::string_view procCgroup,
                                      const std::filesystem::path& root);

}  // namespace tf
