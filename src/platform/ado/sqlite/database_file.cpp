#include "database_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include <sqlite3.h>

#include "handle.h"
#include "platform/system/exception.h"

namespace tf::ado::sqlite {
namespace {

std::string quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// What a person calls a file of this kind; null for a regular file.
const char* kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "not a regular file";
}

void requireRegular(const std::string& path, mode_t mode, const char* what) {
    if (const char* kind = kindOf(mode))
        throw EOleException(quoted(path) + " is " + kind + ", not " + what,
                            failureCode(SQLITE_CANTOPEN));
}

// The engine opens a journal left beside the file to roll it back, and reads it: a pipe or a
// device there would make it wait as the file itself would.
void requireRegularJournals(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal"}) {
        const std::string journal = path + suffix;
        struct stat st {};
        if (::stat(journal.c_str(), &st) == 0)
            requireRegular(journal, st.st_mode, "a journal file");
    }
}

// The first bytes of a regular file; a read there never waits for a writer.
std::string firstBytes(int fd, std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, bytes.data() + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace

CheckedFile::~CheckedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

CheckedFile::CheckedFile(CheckedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      readOnly_(other.readOnly_) {}

std::optional<CheckedFile> requireDatabaseFile(const std::string& path) {
    // Looked at before it is opened: opening a device can act on it, and opening a pipe for
    // reading waits for a writer.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    requireRegular(path, st.st_mode, "a database file");
    // The path may name something else by the time it is opened: what counts is what was
    // opened, looked at through its descriptor, and opened so that a pipe would not wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const bool described = ::fstat(fd, &st) == 0;
    // A file marked read-only is opened read-only even for a user who could write it anyway.
    CheckedFile file(fd, st.st_dev, st.st_ino, (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
    if (!described)
        return std::nullopt;
    requireRegular(path, st.st_mode, "a database file");
    requireRegularJournals(path);

    const std::string first = firstBytes(fd, 32);
    const std::string_view header(first);
    // An empty file is an empty database to the engine, and so it is here.
    if (!header.empty() && !header.starts_with(std::string_view("SQLite format 3\0", 16))) {
        if (header.size() >= 19 && header.substr(4, 15) == "Standard Jet DB")
            throw EOleException(quoted(path) +
                                    " is in an older desktop-database format, which this "
                                    "program does not read; convert it to an SQLite 3 "
                                    "database first",
                                failureCode(SQLITE_NOTADB));
        throw EOleException(quoted(path) + " is not an SQLite 3 database file",
                            failureCode(SQLITE_NOTADB));
    }
    return file;
}

void requireSameFile(const std::string& path, const CheckedFile& file) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_dev != file.device() || st.st_ino != file.inode())
        throw EOleException(quoted(path) +
                                " was replaced by another file while it was being opened; "
                                "nothing was read, try again",
                            failureCode(SQLITE_CANTOPEN));
}

}  // namespace tf::ado::sqlite
