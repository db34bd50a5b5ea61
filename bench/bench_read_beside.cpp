// Working beside the background read of ten million rows of the file: a store of a row held
// while the rest is read, against the same store once the read is over (the medians' ratio is
// the figure); and another program's UPDATE of a row not read yet, sent while the rest is read:
// how long it waits (the 99th percentile is the figure). The other program is a connection of
// its own, with a busy timeout long enough never to give up.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "mixed_table.h"
#include "platform/ado/connection_string.h"
#include "platform/ado/provider.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 10'000'000;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// One store of record `record`'s name, as the grid's store of one typed cell makes it.
double timedStore(tf::ado::Recordset& rows, std::size_t record, int round) {
    tf::ado::RowChange change;
    change.kind = tf::ado::RowChange::Kind::Edit;
    change.record = record;
    change.changes.emplace_back(1, tf::DbValue::ofText("stored " + std::to_string(round)));
    const auto begun = Clock::now();
    rows.store(change);
    return seconds(Clock::now() - begun);
}

class OtherProgram {
public:
    explicit OtherProgram(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 60'000);
    }
    ~OtherProgram() { sqlite3_close(db_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // The wait and the work of one UPDATE of a row near the table's end.
    double timedUpdate(int round) {
        const std::string sql = "UPDATE bench SET qty = " + std::to_string(round) +
                                " WHERE id = " + std::to_string(kRows - round % 1000);
        const auto begun = Clock::now();
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "the other program's update failed: %s\n", sqlite3_errmsg(db_));
        return seconds(Clock::now() - begun);
    }

private:
    sqlite3* db_ = nullptr;
};

void BM_WorkBesideTheRead(benchmark::State& state) {
    const std::string path = bench::mixedTable(kRows);
    std::vector<double> during;
    std::vector<double> after;
    std::vector<double> other;
    for (auto _ : state) {
        auto connection = tf::ado::makeProvider("Microsoft.Jet.OLEDB.4.0")
                              ->connect(tf::ado::ConnectionString::parse("Data Source=" + path));
        std::unique_ptr<tf::ado::Recordset> rows = connection->openRecordset("select * from bench");
        OtherProgram program(path);
        std::atomic<bool> told = false;
        rows->readInBackground([&] { told = true; });
        int round = 0;
        while (rows->reading()) {
            if (told.exchange(false))
                rows->takeArrivedRows();  // as the window's thread takes them, between its work
            during.push_back(timedStore(*rows, static_cast<std::size_t>(round % 1000), round));
            other.push_back(program.timedUpdate(round));
            ++round;
        }
        for (int i = 0; i < std::max(round, 50); ++i)
            after.push_back(timedStore(*rows, static_cast<std::size_t>(i % 1000), i));
    }
    const double duringP50 = percentile(during, 0.5);
    const double afterP50 = percentile(after, 0.5);
    state.counters["stores_during"] = static_cast<double>(during.size());
    state.counters["store_p50_during_ms"] = duringP50 * 1e3;
    state.counters["store_p50_after_ms"] = afterP50 * 1e3;
    state.counters["store_ratio"] = afterP50 > 0 ? duringP50 / afterP50 : 0;
    state.counters["other_update_p99_ms"] = percentile(other, 0.99) * 1e3;
    state.counters["other_update_max_ms"] = percentile(other, 1.0) * 1e3;
}

}  // namespace

BENCHMARK(BM_WorkBesideTheRead)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "goals: store_ratio <= 2 (a store during the read against one after it); "
        "other_update_p99_ms <= 50\n");
    benchmark::Shutdown();
    return 0;
}
