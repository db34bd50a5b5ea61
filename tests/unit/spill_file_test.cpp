// The spill file: it has no name anyone could open, is this user's alone, hands out room the
// disk really has (a full disk is refused with its folder named, never a fault on a write),
// and gives the blocks of trimmed room back.
#include <linux/magic.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/ado/rowstore.h"
#include "platform/ado/spill_file.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"

namespace tf::ado {
namespace {

// What the process's open spill file in `folder` is, found the way any program could look.
std::optional<struct stat> spillFileIn(const std::filesystem::path& folder) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
        if (target.rfind(folder.string() + "/", 0) != 0)
            continue;
        struct stat st {};
        if (::stat(fd.path().c_str(), &st) == 0)
            return st;
    }
    return std::nullopt;
}

bool isTmpfs(const char* folder) {
    struct statfs fs {};
    return ::statfs(folder, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

TEST(SpillFile, HasNoNameAndIsTheUsersAlone) {
    test::TempDir dir;
    std::vector<std::filesystem::path> folders = {dir.path() / "missing"};
    if (isTmpfs("/dev/shm"))
        folders.emplace_back("/dev/shm");  // memory: passed over
    folders.push_back(dir.path());
    const std::shared_ptr<SpillFile> file = SpillFile::createIn(folders);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->folder(), dir.path());
    EXPECT_GT(file->room(), 0u);
    const SpillFile::Extent e = file->map(SpillFile::pageSize());
    std::memcpy(e.base, "rows", 4);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    const std::optional<struct stat> st = spillFileIn(dir.path());
    ASSERT_TRUE(st);
    EXPECT_EQ(st->st_mode & 07777, 0600u);
    EXPECT_EQ(st->st_uid, ::getuid());
    EXPECT_EQ(st->st_nlink, 0u);
    ::munmap(e.base, e.size);

    EXPECT_FALSE(SpillFile::createIn({dir.path() / "missing"}));
    if (isTmpfs("/dev/shm")) {
        EXPECT_FALSE(SpillFile::createIn({"/dev/shm"}));
    }
}

// With a file size limit standing in for a full disk: the room asked for is refused before
// anything is mapped, with the folder and the system's reason, and smaller room still comes.
TEST(SpillFile, AFullDiskIsRefusedWithTheFolderNamed) {
    test::TempDir dir;
    const std::shared_ptr<SpillFile> file = SpillFile::createIn({dir.path()});
    ASSERT_TRUE(file);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    struct rlimit limit = before;
    limit.rlim_cur = 1 << 20;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string refusal;
    try {
        file->map(2 << 20);
    } catch (const EOleException& e) {
        refusal = e.what();
    }
    std::optional<SpillFile::Extent> smaller;
    try {
        smaller = file->map(64 << 10);
    } catch (const std::exception&) {
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(refusal, "the folder " + dir.path().string() +
                           " has no room left for more rows: " + std::strerror(EFBIG));
    ASSERT_TRUE(smaller);
    EXPECT_EQ(smaller->offset, 0u);
    ::munmap(smaller->base, smaller->size);
}

// Batches spilled as the background read spills them, taken over by a store in memory: every
// value comes back, rows added afterwards go on in the file, and the disk holds no more than
// the rows hold, the room trimmed off the batches given back.
TEST(SpillFile, SpilledRowsComeBackAndTrimmedRoomLeavesTheDisk) {
    test::TempDir dir;
    const std::shared_ptr<SpillFile> file = SpillFile::createIn({dir.path()});
    ASSERT_TRUE(file);
    const std::size_t block = RowStore::rowsPerBlock();
    RowStore rows(2);
    RowStore batch(2, 2 * 1024 * 1024);
    batch.spillTo(file);
    RowStore last(2);
    last.spillTo(file);
    auto fill = [](RowStore& store, std::size_t count, char c) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t slot = store.appendRow();
            store.set(slot, 0, DbValue::ofText(std::string(i % 300, c)).view());
            store.set(slot, 1, DbValue::ofInteger(static_cast<std::int64_t>(i)).view());
        }
    };
    fill(rows, block, 'a');
    const std::size_t memory = rows.bytesHeld();  // the first store's own regions
    fill(batch, 2 * block, 'b');
    fill(last, 5, 'c');
    batch.trimUnused();
    last.trimUnused();
    rows.append(std::move(batch));
    rows.append(std::move(last));
    EXPECT_EQ(rows.spill(), file.get());
    fill(rows, 3000, 'd');  // past the room left: a new region, from the file
    const std::optional<struct stat> st = spillFileIn(dir.path());
    ASSERT_TRUE(st);
    EXPECT_GT(static_cast<std::size_t>(st->st_blocks) * 512, rows.bytesHeld() - memory - 8192);
    EXPECT_LE(static_cast<std::size_t>(st->st_blocks) * 512, rows.bytesHeld() - memory + 4096);
    const std::pair<std::size_t, char> parts[] = {
        {block, 'a'}, {2 * block, 'b'}, {5, 'c'}, {3000, 'd'}};
    std::size_t slot = 0;
    for (const auto& [count, c] : parts) {
        for (std::size_t i = 0; i < count; ++i, ++slot) {
            ASSERT_EQ(rows.get(slot, 0).bytes, std::string(i % 300, c)) << "row " << slot;
            ASSERT_EQ(rows.get(slot, 1).integer, static_cast<std::int64_t>(i));
        }
    }
}

}  // namespace
}  // namespace tf::ado
