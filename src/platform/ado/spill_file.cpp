#include "spill_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/system/exception.h"

namespace tf::ado {
namespace {
// Left free on the folder's disk whatever the rows would take: a twentieth of it, and never
// less than this, for the rest of the system and the person's own files.
constexpr std::size_t kLeastReserve = std::size_t{256} << 20;
// E_OUTOFMEMORY, as for other room the rows cannot have.
constexpr std::int32_t kOutOfRoom = static_cast<std::int32_t>(0x8007000E);

bool inMemory(const std::filesystem::path& folder) {
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0)
        return false;
    return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

std::size_t roomIn(const std::filesystem::path& folder) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) != 0)
        return 0;
    const std::size_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    const std::size_t free = static_cast<std::size_t>(fs.f_bavail) * unit;
    const std::size_t reserve =
        std::max(kLeastReserve, static_cast<std::size_t>(fs.f_blocks) * unit / 20);
    return free > reserve ? free - reserve : 0;
}
}  // namespace

std::size_t SpillFile::pageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

std::vector<std::filesystem::path> SpillFile::folders() {
    std::vector<std::filesystem::path> list;
    auto add = [&](const char* value, const char* below = nullptr) {
        if (!value || !*value)
            return;
        std::filesystem::path p(value);
        if (below)
            p /= below;
        if (p.is_absolute())
            list.push_back(std::move(p));
    };
    add(std::getenv("TMPDIR"));
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        add(cache);
    else
        add(std::getenv("HOME"), ".cache");
    add("/var/tmp");
    add("/tmp");
    return list;
}

std::shared_ptr<SpillFile> SpillFile::create() {
    return createIn(folders());
}

std::shared_ptr<SpillFile> SpillFile::createIn(const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) {
        if (inMemory(folder))
            continue;
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        // A file system that cannot reserve blocks would let a full disk end the program at
        // its first write into the mapping: such a folder is passed over.
        if (::fallocate(fd, 0, 0, static_cast<off_t>(pageSize())) != 0 || ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            continue;
        }
        return std::shared_ptr<SpillFile>(new SpillFile(fd, folder, roomIn(folder)));
    }
    return nullptr;
}

SpillFile::SpillFile(int fd, std::filesystem::path folder, std::size_t room)
    : fd_(fd), folder_(std::move(folder)), room_(room) {}

SpillFile::~SpillFile() {
    ::close(fd_);
}

SpillFile::Extent SpillFile::map(std::size_t size) {
    assert(size > 0 && size % pageSize() == 0);
    std::size_t offset = 0;
    {
        const std::lock_guard lock(mutex_);
        offset = end_;
        if (::fallocate(fd_, 0, static_cast<off_t>(offset), static_cast<off_t>(size)) != 0) {
            const int error = errno;
            throw EOleException("the folder " + folder_.string() +
                                    " has no room left for more rows: " + std::strerror(error),
                                kOutOfRoom);
        }
        end_ += size;
    }
    void* base =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, static_cast<off_t>(offset));
    if (base == MAP_FAILED) {
        release(offset, size);
        throw std::bad_alloc();
    }
    return {static_cast<char*>(base), size, offset};
}

void SpillFile::release(std::size_t offset, std::size_t size) noexcept {
    // Only the blocks go; the file keeps its length, so that later offsets stay where they are.
    ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                static_cast<off_t>(size));
}

}  // namespace tf::ado
