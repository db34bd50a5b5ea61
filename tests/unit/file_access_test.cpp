// Files the user may not write or not read at all: a file on a read-only mount, and a file
// without read permission. Each case runs in a child process, because making the case needs
// what a process cannot take back (a mount namespace of its own, another user's identity).
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "data/ado_query.h"
#include "demo_database.h"
#include "platform/system/exception.h"
#include "support/failure_recorder.h"
#include "support/query_fixture.h"
#include "support/temp_dir.h"

namespace tf {
namespace {

constexpr const char* kCannotMakeTheCase = "cannot make the case here";

// Runs `body` in a forked child and gives back the text it returned (or what it threw).
std::string inChildProcess(const std::function<std::string()>& body) {
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& e) {
            text = std::string("escaped: ") + e.what();
        }
        const ssize_t written = ::write(out[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child died: status " + std::to_string(status) + "; " + text;
    return text;
}

// What opening the query and then editing gives: the one message shown at opening, or
// whether the result is editable and what edit says.
std::string openAndTryToEdit() {
    test::FailureRecorder shown;
    auto q = test::makeQuery();
    if (!shown.messages.empty())
        return "shown: " + shown.messages.front() + " (" + std::to_string(shown.messages.size()) +
               " boxes)";
    try {
        q->edit();
        return "editable";
    } catch (const EDatabaseError& e) {
        return std::string("opened; edit: ") + e.what();
    }
}

// The folder bound onto itself read-only, in a mount namespace that only the child sees.
bool mountReadOnly(const std::string& folder) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
               0;
}

// A user without any right on the file: root first gives up its identity, since root reads
// every file.
bool becomeAnUnprivilegedUser() {
    if (::geteuid() != 0)
        return true;
    constexpr uid_t kNobody = 65534;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

struct AccessCase {
    const char* label;
    std::function<bool(const std::string& folder)> restrict;  // false: cannot be made here
    mode_t fileMode;
    const char* outcome;
};

const AccessCase kCases[] = {
    {"read-only mount", mountReadOnly, 0644,
     "opened; edit: ADOQuery1: Cannot modify a read-only dataset: 1234.mdb is open read-only: "
     "the file, or the disk it is on, allows no writing"},
    {"no read permission", [](const std::string&) { return becomeAnUnprivilegedUser(); }, 0,
     "shown: \"1234.mdb\": unable to open database file: Permission denied (1 boxes)"},
};

class FileAccess : public testing::TestWithParam<AccessCase> {
protected:
    test::TempDir dir{true};
};

TEST_P(FileAccess, OneClearMessageAndTheBytesUnchanged) {
    const AccessCase& c = GetParam();
    demo::createDemoDatabase("1234.mdb");
    const std::string before = test::readBytes("1234.mdb");
    // Others may pass through the folder, so that only the file's own mode counts.
    ::chmod(dir.path().c_str(), 0755);
    ::chmod("1234.mdb", c.fileMode);

    const std::string folder = dir.path().string();
    const std::string outcome = inChildProcess([&] {
        if (!c.restrict(folder))
            return std::string(kCannotMakeTheCase) + ": " + std::strerror(errno);
        return openAndTryToEdit();
    });
    if (outcome.starts_with(kCannotMakeTheCase))
        GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, c.outcome);
    ::chmod("1234.mdb", 0644);
    EXPECT_EQ(test::readBytes("1234.mdb"), before);
}

INSTANTIATE_TEST_SUITE_P(Files, FileAccess, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.label;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

}  // namespace
}  // namespace tf
