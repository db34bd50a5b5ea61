#include "memory_limit.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace tf {
namespace {
namespace fs = std::filesystem;

// v1 writes a page-rounded 2^63 - 1 for "no limit", v2 writes "max"; anything this large is no
// limit either.
constexpr std::size_t kNoLimit = std::size_t{1} << 62;

// A file holding one whole number of bytes; none for "max", a missing file or anything else.
std::optional<std::size_t> bytesIn(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    if (!(in >> word))
        return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// The tightest room of `group` and of each group above it, in the hierarchy mounted at `mount`.
std::optional<std::size_t> roomAlong(const fs::path& mount, std::string_view group,
                                     const char* limitFile, const char* usageFile) {
    std::optional<std::size_t> room;
    fs::path at = mount;
    const auto look = [&] {
        const std::optional<std::size_t> limit = bytesIn(at / limitFile);
        if (!limit || *limit >= kNoLimit)
            return;
        const std::size_t used = bytesIn(at / usageFile).value_or(0);
        const std::size_t here = *limit > used ? *limit - used : 0;
        room = room ? std::min(*room, here) : here;
    };
    look();
    for (const fs::path& part : fs::path(group).relative_path()) {
        if (part.empty() || part == "." || part == "..")
            continue;
        at /= part;
        look();
    }
    return room;
}
}  // namespace

std::optional<std::size_t> memoryRoom(std::string_view procCgroup, const fs::path& root) {
    // Each line: hierarchy:controllers:path. v1's memory controller has a line of its own; v2's
    // single hierarchy has the empty controller list.
    std::optional<std::pair<std::string, std::string>> v1;  // controllers, group
    std::optional<std::string> v2;
    std::istringstream lines{std::string(procCgroup)};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (controllers.empty()) {
            v2 = path;
            continue;
        }
        std::istringstream names(controllers);
        for (std::string name; std::getline(names, name, ',');)
            if (name == "memory")
                v1 = std::pair(controllers, path);
    }
    // v1 mounts each hierarchy under its controllers' names.
    if (v1)
        return roomAlong(root / v1->first, v1->second, "memory.limit_in_bytes",
                         "memory.usage_in_bytes");
    if (v2) {
        // A pure v2 system mounts the hierarchy at the root, a hybrid one under "unified".
        for (const fs::path& mount : {root, root / "unified"})
            if (fs::exists(mount / "cgroup.controllers"))
                return roomAlong(mount, *v2, "memory.max", "memory.current");
    }
    return std::nullopt;
}

std::optional<std::size_t> memoryRoom() {
    std::ifstream in("/proc/self/cgroup");
    std::ostringstream text;
    text << in.rdbuf();
    return memoryRoom(text.str(), "/sys/fs/cgroup");
}

std::size_t memoryBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::size_t room = std::size_t{2} << 30;  // unknown: a size any machine running this has
    if (pages > 0 && pageSize > 0)
        room = static_cast<std::size_t>(pages) * static_cast<std::size_t>(pageSize);
    if (const std::optional<std::size_t> group = memoryRoom())
        room = std::min(room, *group);
    return room / 2;
}

}  // namespace tf
