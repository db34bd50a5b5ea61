// Another program on the same file: one killed in the middle of its stores, and two storing
// into the same rows at once. Nothing stored may be lost, half written, or overwritten
// without the writer having read it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/temp_dir.h"

extern char** environ;

namespace tf {
namespace {

// The store worker as a child process, its standard output read through a pipe.
class Worker {
public:
    explicit Worker(std::vector<std::string> args) {
        args.insert(args.begin(), TF_STORE_WORKER);
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0)
            throw std::runtime_error("cannot start " + args[0]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~Worker() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_)
            std::fclose(out_);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The next line of output; empty at its end.
    std::string line() {
        char buffer[512];
        if (!std::fgets(buffer, sizeof buffer, out_))
            return {};
        std::string s(buffer);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }
    // Waits for the end; the exit status, or -signal.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    void kill() { ::kill(pid_, SIGKILL); }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
};

class TwoPrograms : public testing::Test {
protected:
    // Opened for writing, as the program opens it: a journal that a killed writer left is
    // rolled back first.
    std::string ask(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        else
            out += sqlite3_errmsg(db);
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    test::TempDir dir;
    std::string file = dir.file("1234.mdb");
};

// Killed at random moments while storing, at least a hundred times: the file stays sound and
// every row is wholly as one store left it.
TEST_F(TwoPrograms, KilledWhileStoringLeavesEveryRowWhole) {
    test::execSql(file,
                  "CREATE TABLE c (id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                  "INSERT INTO c (a, b) VALUES ('0', '0'), ('1', '1'), ('2', '2'),"
                  " ('3', '3'), ('4', '4'), ('5', '5');");
    std::mt19937 rng(16122026);
    int rounds = 0;
    int insideAStore = 0;
    for (; rounds < 100; ++rounds) {
        Worker worker({file, "crash", std::to_string(rounds + 1)});
        ASSERT_EQ(worker.line(), "ready");
        // Where in a store the kill lands is what varies; the test asserts nothing about when.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60'000)(rng)));
        worker.kill();
        ASSERT_EQ(worker.wait(), -SIGKILL);
        // A journal left behind means the kill landed inside a store.
        if (std::filesystem::exists(file + "-journal") &&
            std::filesystem::file_size(file + "-journal") > 0)
            ++insideAStore;
        ASSERT_EQ(ask("PRAGMA integrity_check"), "ok") << "round " << rounds;
        ASSERT_EQ(ask("SELECT count(*) FROM c WHERE a IS NOT b"), "0")
            << "round " << rounds << ": a row was half written";
    }
    EXPECT_EQ(rounds, 100);
    std::printf("crash: %d rounds, %d killed inside a store\n", rounds, insideAStore);
    // The workers did store: the rows are no longer the ones the test wrote.
    EXPECT_NE(ask("SELECT group_concat(a) FROM c"), "0,1,2,3,4,5");
}

// Two programs edit the same few rows for a while. Each store writes a new text into a and
// the text it read into b; the file's own checks let a store through only when the row still
// holds what its writer read. So the stores of a row form one chain from its first text to
// its last, none lost; and every refusal names a text that the other program really replaced.
TEST_F(TwoPrograms, RacingStoresAreNeverLostAndNeverFalselyRefused) {
    test::execSql(file,
                  "CREATE TABLE c (id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                  "INSERT INTO c (a, b) VALUES ('r1', ''), ('r2', ''), ('r3', '');");
    Worker one({file, "race", "1", "one", "3000"});
    Worker two({file, "race", "2", "two", "3000"});
    struct Store {
        std::string row, text, replaced;
    };
    std::vector<Store> stores;
    std::vector<std::pair<std::string, std::string>> refused;  // row, the text read
    int other = 0;
    for (Worker* w : {&one, &two}) {
        for (std::string line = w->line(); !line.empty(); line = w->line()) {
            std::istringstream in(line);
            std::string kind, row, a, b;
            in >> kind >> row >> a >> b;
            if (kind == "S")
                stores.push_back({row, a, b});
            else if (kind == "C")
                refused.emplace_back(row, a);
            else if (kind != "L")
                ADD_FAILURE() << "unexpected: " << line, ++other;
        }
        EXPECT_EQ(w->wait(), 0);
    }
    // Per row: which store replaced which text.
    std::map<std::string, std::map<std::string, std::string>> next;  // row -> replaced -> text
    for (const Store& s : stores)
        EXPECT_TRUE(next[s.row].emplace(s.replaced, s.text).second)
            << "two stores both replaced '" << s.replaced << "' in row " << s.row
            << ": one of them was lost";
    for (const auto& [row, read] : refused)
        EXPECT_TRUE(next[row].count(read))
            << "row " << row << " refused although nobody replaced '" << read << "'";
    for (const char* row : {"1", "2", "3"}) {
        std::string text = std::string("r") + row;
        std::size_t steps = 0;
        for (auto it = next[row].find(text); it != next[row].end(); it = next[row].find(text)) {
            text = it->second;
            ++steps;
        }
        EXPECT_EQ(steps, next[row].size()) << "row " << row << ": a store is not in the chain";
        EXPECT_EQ(ask(std::string("SELECT a FROM c WHERE id = ") + row), text)
            << "row " << row << ": the file does not hold the last store";
    }
    EXPECT_GT(stores.size(), 20u);
    EXPECT_GT(refused.size(), 0u) << "the programs never met; the test proved nothing";
    RecordProperty("stores", static_cast<int>(stores.size()));
    RecordProperty("refused", static_cast<int>(refused.size()));
    std::printf("race: %zu stores, %zu refused as changed by the other program\n", stores.size(),
                refused.size());
}

}  // namespace
}  // namespace tf
