// The room a control group leaves the process, read from a cgroup file system of the test's
// own: v1 and v2 layouts, limits on the way up, no limit at all, and files that say nothing.
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/system/memory_limit.h"
#include "support/temp_dir.h"

namespace tf {
namespace {

constexpr std::size_t MB = 1024 * 1024;
// A v1 group without a limit still has a number in its limit file: the largest signed 64-bit value
// rounded down to a 4096-byte page. It has to be read as no limit at all, not as a very large one.
constexpr const char* kV1NoLimit = "9223372036854771712";

// One layout and the room expected from it. An empty room means that no limit was found, which is
// a different answer from 0, a limit already used up.
struct RoomCase {
    const char* what;
    const char* procCgroup;
    std::map<std::string, std::string> files;  // path under the mount root -> content
    std::optional<std::size_t> room;
};

// Each group's use is taken from its own limit, and the smallest result counts. In the slice case
// 1024 - 24 gives 1000 MB; taking the service's 20 MB of use instead would give 1004. In the case
// used beyond its limit, 100 - 120 must end at 0 and not wrap round as an unsigned number.
const RoomCase kCases[] = {
    {"v1: the group's limit less its use",
     "5:cpu,cpuacct:/\n4:memory:/job/app\n0::/\n",
     {{"memory/memory.limit_in_bytes", kV1NoLimit},
      {"memory/job/app/memory.limit_in_bytes", std::to_string(700 * MB)},
      {"memory/job/app/memory.usage_in_bytes", std::to_string(100 * MB)}},
     600 * MB},
    {"v1: a tighter group above",
     "4:memory:/job/app\n",
     {{"memory/job/memory.limit_in_bytes", std::to_string(500 * MB)},
      {"memory/job/memory.usage_in_bytes", std::to_string(200 * MB)},
      {"memory/job/app/memory.limit_in_bytes", kV1NoLimit},
      {"memory/job/app/memory.usage_in_bytes", std::to_string(150 * MB)}},
     300 * MB},
    {"v1: no limit anywhere",
     "4:memory:/job\n",
     {{"memory/memory.limit_in_bytes", kV1NoLimit},
      {"memory/job/memory.limit_in_bytes", kV1NoLimit}},
     std::nullopt},
    {"v1: used beyond the limit leaves nothing",
     "4:memory:/job\n",
     {{"memory/job/memory.limit_in_bytes", std::to_string(100 * MB)},
      {"memory/job/memory.usage_in_bytes", std::to_string(120 * MB)}},
     0},
    {"v2: a slice's MemoryMax above the service",
     "0::/user.slice/app.service\n",
     {{"cgroup.controllers", "cpu memory"},
      {"user.slice/memory.max", std::to_string(1024 * MB)},
      {"user.slice/memory.current", std::to_string(24 * MB)},
      {"user.slice/app.service/memory.max", "max"},
      {"user.slice/app.service/memory.current", std::to_string(20 * MB)}},
     1000 * MB},
    {"v2 under a hybrid mount",
     "1:name=systemd:/x\n0::/x\n",
     {{"unified/cgroup.controllers", "memory"},
      {"unified/x/memory.max", std::to_string(64 * MB)},
      {"unified/x/memory.current", "0"}},
     64 * MB},
    {"v2: the root group has no limit", "0::/\n", {{"cgroup.controllers", "memory"}}, std::nullopt},
    {"no cgroup file system mounted", "4:memory:/job\n0::/job\n", {}, std::nullopt},
    {"words that are not numbers",
     "4:memory:/job\n",
     {{"memory/job/memory.limit_in_bytes", "lots"}, {"memory/job/memory.usage_in_bytes", "12x"}},
     std::nullopt},
    {"a line that is no cgroup line", "garbage\n", {}, std::nullopt},
};

TEST(MemoryRoom, TheTightestLimitOnTheWayUpLessItsUse) {
    for (const RoomCase& c : kCases) {
        SCOPED_TRACE(c.what);
        // A new root for each case, so that no limit file of an earlier case is found by a later
        // one.
        test::TempDir root;
        for (const auto& [path, content] : c.files) {
            const auto file = root.path() / path;
            // The stream below creates files but no folders, so a nested group's folders must be
            // there first.
            std::filesystem::create_directories(file.parent_path());
            // The unnamed stream is closed at the end of this statement, so the content is on file
            // before memoryRoom reads it.
            std::ofstream(file) << content << "\n";
        }
        EXPECT_EQ(memoryRoom(c.procCgroup, root.path()), c.room);
    }
}

}  // namespace
}  // namespace tf
