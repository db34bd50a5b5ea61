// Failures a person can act on say so: the engine's own words first, then which file, the
// system's reason and what to do; and a grid that cannot be changed says why.
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ado_query.h"
#include "platform/ado/sqlite/handle.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"
#include "support/failure_of.h"
#include "support/query_fixture.h"
#include "support/temp_dir.h"

namespace tf {
namespace {

namespace sq = ado::sqlite;

// Prepares a file through SQLite directly, not through the program's connection. The message is
// copied before it is freed and the handle closed before the result is asserted, so a failing
// statement leaves nothing open. A failed ASSERT returns from this helper only; the calling test
// runs on.
void execOn(const std::string& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const std::string said = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << said;
}

// What the program's own connection says when it runs `sql` on `file`.
std::string failureOn(const std::string& file, const char* sql) {
    // Opening and preparing happen inside the lambda too, so their failures are reported like
    // those of a step. The zero wait makes a held lock fail at once, and stepping to the end
    // reaches errors that show only in later rows.
    return test::failureOf([&] {
        sq::Database db = sq::openExisting(file, std::chrono::milliseconds(0));
        sq::Statement s = sq::prepare(db.get(), sql);
        while (sq::step(s.get())) {
        }
    });
}

// The same as another user would see it: as root, whom no permission stops, in a child process
// that has become the unprivileged user "nobody" first. Empty when that cannot be arranged.
std::string failureAsAnotherUser(const std::string& file, const char* sql) {
    // Any user but root is already bound by the folder's permissions, so no child is needed.
    if (::geteuid() != 0)
        return failureOn(file, sql);
    // The pipe carries the message back, since what the child writes to its own memory never
    // reaches the parent.
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::string said = "(could not become nobody)";
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            said = failureOn(file, sql);
        // The child leaves by _exit, so it runs no destructors: a normal return would carry on
        // with the test and remove the parent's temporary directory.
        [[maybe_unused]] ssize_t n = ::write(fds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[512];
    // Reading ends only when every write end is closed: the parent's own just above, the child's
    // when it exits. With the parent's still open this loop would wait forever.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // Collects the child so that it does not stay behind as a zombie. Its status is not looked at;
    // the text alone decides.
    int status = 0;
    ::waitpid(child, &status, 0);
    return said;
}

struct FailureCase {
    const char* label;
    // Makes the file (and whatever is wrong) in `dir` and returns what the program said.
    std::function<std::string(const std::string& dir, const std::string& file)> run;
    const char* expected;  // {D} stands for the folder
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.label;
}

// Each case starts from the one-row table t that the test has made, and returns the message for
// comparison with the whole expected text.
const FailureCase kFailures[] = {
    {"the folder is not writable, so no journal can be made",
     [](const std::string& dir, const std::string& file) {
         ::chmod(file.c_str(), 0666);
         ::chmod(dir.c_str(), 0555);
         // The file itself is writable by everyone, so only the folder, where the journal has to
         // be created, can cause the refusal.
         std::string said = failureAsAnotherUser(file, "INSERT INTO t VALUES (2)");
         ::chmod(dir.c_str(), 0755);
         return said;
     },
     "attempt to write a readonly database: cannot create the journal beside 1234.mdb in {D}: "
     "the folder is read-only; it must be writable"},
    {"another program holds the write lock",
     [](const std::string&, const std::string& file) {
         sqlite3* other = nullptr;
         sqlite3_open(file.c_str(), &other);
         // BEGIN IMMEDIATE takes the write lock without writing anything. It lasts until the
         // connection closes, so the attempt below has to run before that.
         sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         std::string said = failureOn(file, "INSERT INTO t VALUES (2)");
         sqlite3_close(other);
         return said;
     },
     "database is locked: 1234.mdb is being written by another program; try again"},
    {"a damaged page",
     [](const std::string&, const std::string& file) {
         execOn(file,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                " INSERT INTO t SELECT 'row ' || i FROM n");
         // Page 2 is the table's first page: its header is overwritten.
         std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
         // Pages count from 1, so with 4096-byte pages page 2 starts at (2 - 1) * 4096 = 4096.
         // Page 1, with the file header and the schema, stays whole: the file still opens and the
         // damage is met only when t is read.
         bytes.seekp(4096);
         const std::string garbage(64, '\xA5');
         bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
         // Closing flushes the garbage to the file before the program's connection reads it.
         bytes.close();
         return failureOn(file, "SELECT * FROM t");
     },
     "database disk image is malformed: 1234.mdb in {D} is damaged; replace it with a copy that "
     "is not (a backup), or ask the one who sent it for a new one"},
};

class ActionableFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ActionableFailure, NamesTheFileTheReasonAndWhatToDo) {
    const test::TempDir dir;
    // Symbolic links in the temporary path are resolved, so the folder put into the expected text
    // is the same whether a message gives the path as passed or resolved.
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    const std::string file = folder + "/1234.mdb";
    // The page size has to be set before the first table is created, and the damaged page case
    // relies on its value.
    execOn(file, "PRAGMA page_size = 4096; CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('x')");
    const std::string said = GetParam().run(folder, file);
    if (said.empty() || said == "(could not become nobody)")
        GTEST_SKIP() << "no unprivileged user to try it as: " << said;
    // Only the first {D} is replaced, which is enough as long as no expected text holds two.
    std::string expected = GetParam().expected;
    if (const auto at = expected.find("{D}"); at != std::string::npos)
        expected.replace(at, 3, folder);
    EXPECT_EQ(said, expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ActionableFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so "a
                             // damaged page" becomes "a_damaged_page". Labels must still differ
                             // after this, as names have to be unique.
                             for (const char* c = info.param.label; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A result that cannot be changed says why when a change is asked of it.
struct ReadOnlyCase {
    const char* label;
    const char* schema;
    // Written in UTF-8 here and converted to the ANSI code page before use, as is the expected
    // message; the schema goes to SQLite as it stands.
    const char* statement;
    const char* expected;
};

// Each statement opens and shows its rows but fails a different condition for storing them back.
// The column number in the first message counts from 1: id is column 1, the nameless one column 2.
const ReadOnlyCase kReadOnly[] = {
    {"a column without a name", "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, \"\" TEXT)",
     "select * from 資料表1",
     "ADOQuery1: Cannot modify a read-only dataset: column 2 has no name, so its values cannot "
     "be stored back"},
    {"a computed column", "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT)",
     "select id, ab || '!' as loud from 資料表1",
     "ADOQuery1: Cannot modify a read-only dataset: column \"loud\" is not a column of 資料表1 "
     "as it is, so its values cannot be stored back"},
    {"a join",
     "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT); CREATE TABLE t2 (id INTEGER)",
     "select 資料表1.ab from 資料表1 join t2 on t2.id = 資料表1.id",
     "ADOQuery1: Cannot modify a read-only dataset: its rows do not each come from one row of "
     "one table (a view, a join, grouping, DISTINCT or a compound query)"},
    {"no key and no rowid", "CREATE TABLE 資料表1 (k TEXT PRIMARY KEY, ab TEXT) WITHOUT ROWID",
     "select ab from 資料表1",
     "ADOQuery1: Cannot modify a read-only dataset: no primary key of 資料表1 is among its "
     "columns, and its rows cannot be told apart by a rowid either (the table has none)"},
};

std::ostream& operator<<(std::ostream& out, const ReadOnlyCase& c) {
    return out << c.label;
}

class ReadOnlyReason : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyReason, IsGivenWithTheRefusal) {
    // Entered as the working directory because the connection names 1234.mdb without a folder.
    // Declared before the query, it is destroyed after it, so the file is closed before it is
    // removed.
    const test::TempDir dir(true);
    execOn("1234.mdb", GetParam().schema);
    auto q = test::makeQuery(test::kConnection, {codepage::ansiFromUtf8(GetParam().statement)});
    // Being read-only must not keep the result from opening; the refusal comes only with edit().
    ASSERT_TRUE(q->active());
    EXPECT_FALSE(q->canModify());
    EXPECT_EQ(test::failureOf<EDatabaseError>([&] { q->edit(); }),
              codepage::ansiFromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Statements, ReadOnlyReason, testing::ValuesIn(kReadOnly),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) {
                             std::string name;
                             for (const char* c = info.param.label; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// A result that can be changed has no reason to give.
TEST(ReadOnlyReason, AnEditableTableHasNone) {
    const test::TempDir dir(true);
    execOn("1234.mdb",
           "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT);"
           "INSERT INTO 資料表1 VALUES (1, 'a')");
    auto q = test::makeQuery();
    ASSERT_TRUE(q->canModify());
    // failureOf gives this text when nothing was thrown, so the comparison proves that edit() went
    // through.
    EXPECT_EQ(test::failureOf<EDatabaseError>([&] { q->edit(); }), "(no failure)");
}

}  // namespace
}  // namespace tf
