// A second program on the same file, for the tests that kill it or race it: it opens the
// table `c` (id, a, b) through the query and stores into it in a loop.
//
//   store_worker <file> crash <seed>
//       Edits, adds and deletes rows for ever, each store writing the same new text into a and
//       b, so that a row half written would show a != b. Prints "ready" once open.
//   store_worker <file> race <seed> <name> <milliseconds>
//       For the given time, edits a random row: a takes a new text of its own, b the text a
//       held when read. Prints one line per store: "S <id> <new> <old>" when stored,
//       "C <id> <old>" when refused as changed by another program (it then reads the table
//       again), "L <id>" when the file stayed locked.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "data/ado_query.h"
#include "platform/system/exception.h"

namespace {

std::unique_ptr<tf::TADOQuery> open(const std::string& file) {
    auto q = std::make_unique<tf::TADOQuery>(nullptr);
    q->setName("ADOQuery1");
    q->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
    q->setSql({"select id, a, b from c"});
    q->open();
    return q;
}

void goTo(tf::TADOQuery& q, std::size_t record) {
    q.moveBy(static_cast<std::ptrdiff_t>(record) - static_cast<std::ptrdiff_t>(q.recNo()));
}

int crash(const std::string& file, unsigned seed) {
    auto q = open(file);
    std::mt19937 rng(seed);
    std::puts("ready");
    std::fflush(stdout);
    for (unsigned n = 0;; ++n) {
        const std::string token = std::to_string(seed) + "." + std::to_string(n);
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op < 6 && !q->isEmpty()) {
            goTo(*q, std::uniform_int_distribution<std::size_t>(0, q->recordCount() - 1)(rng));
            q->edit();
        } else if (op < 8 || q->recordCount() < 5) {
            q->append();
        } else {
            goTo(*q, std::uniform_int_distribution<std::size_t>(0, q->recordCount() - 1)(rng));
            q->deleteRecord();
            continue;
        }
        q->fieldByName("a").setValue(tf::Variant(token));
        q->fieldByName("b").setValue(tf::Variant(token));
        q->post();
    }
}

int race(const std::string& file, unsigned seed, const std::string& name, int milliseconds) {
    auto q = open(file);
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (unsigned n = 0; std::chrono::steady_clock::now() < end; ++n) {
        goTo(*q, std::uniform_int_distribution<std::size_t>(0, q->recordCount() - 1)(rng));
        const std::string id = q->fieldByName("id").displayText();
        const std::string old = q->fieldByName("a").displayText();
        const std::string mine = name + "." + std::to_string(n);
        q->edit();
        q->fieldByName("a").setValue(tf::Variant(mine));
        q->fieldByName("b").setValue(tf::Variant(old));
        try {
            q->post();
            std::printf("S %s %s %s\n", id.c_str(), mine.c_str(), old.c_str());
        } catch (const tf::EDatabaseError& e) {
            q->cancel();
            if (std::string(e.what()).starts_with("The row was changed")) {
                std::printf("C %s %s\n", id.c_str(), old.c_str());
                q->close();
                q->open();
            } else if (std::string(e.what()).starts_with("database is locked")) {
                std::printf("L %s\n", id.c_str());
            } else {
                std::printf("? %s %s\n", id.c_str(), e.what());
            }
        }
        std::fflush(stdout);
        // A person pauses between stores; without a pause one program would hold the file
        // in long runs and the two would seldom meet.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(1, 15)(rng)));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[2]) == "crash")
        return crash(argv[1], static_cast<unsigned>(std::stoul(argv[3])));
    if (argc >= 6 && std::string(argv[2]) == "race")
        return race(argv[1], static_cast<unsigned>(std::stoul(argv[3])), argv[4],
                    std::stoi(argv[5]));
    std::fprintf(stderr, "usage: store_worker <file> crash <seed> | race <seed> <name> <ms>\n");
    return 2;
}
