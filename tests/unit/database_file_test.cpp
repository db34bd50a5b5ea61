// The check of what a connection's path names, around the engine's own opening of it.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "demo_database.h"
#include "platform/ado/sqlite/database_file.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"

namespace tf {
namespace {

namespace sq = ado::sqlite;

// The engine opens the path by name after the check: a file put in the checked one's place in
// between is refused, the one checked is not. The checked file is held open meanwhile, so that
// a pipe made after it is gone cannot take over its identity.
TEST(DatabaseFile, AFilePutInTheCheckedOnesPlaceIsRefused) {
    test::TempDir dir(true);
    demo::createDemoDatabase("1234.mdb");
    demo::createDemoDatabase("other.mdb");
    const std::optional<sq::CheckedFile> checked = sq::requireDatabaseFile("1234.mdb");
    ASSERT_TRUE(checked);
    EXPECT_NO_THROW(sq::requireSameFile("1234.mdb", *checked));

    ASSERT_EQ(std::rename("other.mdb", "1234.mdb"), 0);
    try {
        sq::requireSameFile("1234.mdb", *checked);
        FAIL() << "a replaced file passed";
    } catch (const EOleException& e) {
        EXPECT_STREQ(e.what(),
                     "\"1234.mdb\" was replaced by another file while it was being "
                     "opened; nothing was read, try again");
    }
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    ASSERT_EQ(std::rename("pipe", "1234.mdb"), 0);
    EXPECT_THROW(sq::requireSameFile("1234.mdb", *checked), EOleException);
}

// A file without any write permission bit opens read-only; one that cannot be looked at is left
// to the engine, whose refusal names the reason.
TEST(DatabaseFile, WritePermissionAndFilesThatCannotBeLookedAt) {
    test::TempDir dir(true);
    demo::createDemoDatabase("1234.mdb");
    ASSERT_FALSE(sq::requireDatabaseFile("1234.mdb")->readOnly());
    ::chmod("1234.mdb", 0444);
    ASSERT_TRUE(sq::requireDatabaseFile("1234.mdb")->readOnly());
    EXPECT_FALSE(sq::requireDatabaseFile("missing.mdb"));
}

}  // namespace
}  // namespace tf
