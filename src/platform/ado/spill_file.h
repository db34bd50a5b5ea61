#pragma once
// Where the rows of a large result live: a file that never has a name (O_TMPFILE), readable by
// this user alone, mapped into memory piece by piece. Its pages are the system's file cache:
// written back and dropped when memory runs short, instead of counting against what the process
// may hold. Nothing of it outlasts the process, however it ends: the system frees an unnamed
// file with its last descriptor.
//
// Threading: map() and release() may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace tf::ado {

class SpillFile {
public:
    // A file in the first of these folders that lives on a disk and takes one: $TMPDIR, the
    // user's cache folder ($XDG_CACHE_HOME, or ~/.cache), /var/tmp, /tmp. A folder in memory
    // (tmpfs) is passed over: it would hold the rows in memory all the same. Null where none
    // takes one; the rows then stay in the process's own memory.
    static std::shared_ptr<SpillFile> create();
    static std::shared_ptr<SpillFile> createIn(const std::vector<std::filesystem::path>& folders);
    // The folders create() tries, in order.
    static std::vector<std::filesystem::path> folders();

    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The room the rows may take: the folder's free space when the file was made, less a
    // reserve for everything else on that disk.
    std::size_t room() const { return room_; }

    struct Extent {
        char* base = nullptr;
        std::size_t size = 0;
        std::size_t offset = 0;  // in the file
    };
    // `size` more bytes (a whole number of pages), the disk blocks reserved before they are
    // mapped: a disk that filled up meanwhile fails here with a message naming the folder,
    // never later as a fault on the first write. The caller unmaps with munmap().
    Extent map(std::size_t size);
    // Gives the disk blocks of bytes of an extent back, once nothing maps them.
    void release(std::size_t offset, std::size_t size) noexcept;

    static std::size_t pageSize();

private:
    SpillFile(int fd, std::filesystem::path folder, std::size_t room);

    int fd_;
    std::filesystem::path folder_;
    std::size_t room_;
    std::mutex mutex_;
    std::size_t end_ = 0;  // guarded by mutex_
};

}  // namespace tf::ado
