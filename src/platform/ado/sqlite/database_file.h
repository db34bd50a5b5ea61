#pragma once
// What a connection's path names, checked before the engine opens it. The engine reads any
// file as a database and says only later, and in its own words, what was wrong; worse, a named
// pipe or a device under that name makes it wait for input that may never come. Here the path
// is looked at without waiting: only a regular file holding an SQLite 3 database (or nothing
// yet) goes on to the engine.

#include <sys/types.h>

#include <optional>
#include <string>

namespace tf::ado::sqlite {

// The file that was checked, held open so that its identity cannot pass to another file, to
// tell afterwards whether the path still names it.
class CheckedFile {
public:
    CheckedFile(int fd, dev_t device, ino_t inode, bool readOnly)
        : fd_(fd), device_(device), inode_(inode), readOnly_(readOnly) {}
    ~CheckedFile();
    CheckedFile(CheckedFile&& other) noexcept;
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;
    CheckedFile& operator=(CheckedFile&&) = delete;

    dev_t device() const { return device_; }
    ino_t inode() const { return inode_; }
    // No write permission bit at all: opened read-only.
    bool readOnly() const { return readOnly_; }

private:
    int fd_;
    dev_t device_;
    ino_t inode_;
    bool readOnly_;
};

// Throws an EOleException naming what the path is when it is a folder, a named pipe, a socket,
// a device, or a regular file that is no SQLite 3 database; the same for a journal beside it
// that is no regular file. Nothing is returned for a path that cannot be looked at (missing,
// no permission): the engine's own refusal names the reason then.
std::optional<CheckedFile> requireDatabaseFile(const std::string& path);

// Throws when `path` no longer names `file`: it was replaced while the engine opened it.
void requireSameFile(const std::string& path, const CheckedFile& file);

}  // namespace tf::ado::sqlite
