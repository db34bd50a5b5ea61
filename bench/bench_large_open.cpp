// Tables of any size: opening until the first rows are ready, at a thousand and at ten million
// rows (the ratio should stay near 1); the whole background read of ten million rows against a
// plain sqlite3 loop reading every value; and the resident memory of the whole process once
// all of it is held, against the raw value bytes.
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "raw_loop.h"

namespace {

namespace fs = std::filesystem;

// A five-column mixed table of `rows` rows, made once and kept between runs.
std::string table(int rows) {
    // Built by appending: GCC 12 at -O3 flags "literal" + string with a false -Wrestrict.
    const std::string count = std::to_string(rows);
    std::string name = "tableform-bench-";
    name.append(count).append(".db");
    const std::string path = (fs::temp_directory_path() / name).string();
    if (fs::exists(path))
        return path;
    std::string sql =
        "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
        "CREATE TABLE bench (id INTEGER PRIMARY KEY, name TEXT(40), price DOUBLE,"
        " created DATETIME, qty INT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ";
    sql.append(count).append(
        ") INSERT INTO bench SELECT i, 'item number ' || i, i * 0.25,"
        " printf('2024-%02d-%02d %02d:%02d:%02d', i % 12 + 1, i % 28 + 1, i % 24, i % 60, i % 60),"
        " i % 1000 FROM n;");
    std::string part = path;
    part.append(".part");
    sqlite3* db = nullptr;
    sqlite3_open(part.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    fs::rename(part, path);
    return path;
}

std::size_t rawLoop(const std::string& path) {
    return bench::rawLoop(path, "select * from bench");
}

std::unique_ptr<tf::TADOQuery> openQuery(const std::string& path) {
    auto q = std::make_unique<tf::TADOQuery>(nullptr);
    q->setName("ADOQuery1");
    q->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    q->setSql({"select * from bench"});
    q->open();
    return q;
}

// Until the query is open with its first rows; closing (which stops the read) is not counted.
void BM_FirstRows(benchmark::State& state) {
    const std::string path = table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto q = openQuery(path);
        benchmark::DoNotOptimize(q->recordCount());
        state.PauseTiming();
        q.reset();
        state.ResumeTiming();
    }
}

void BM_RawSqliteLoop(benchmark::State& state) {
    const std::string path = table(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(rawLoop(path));
}

// Opening and the whole background read: last() waits for its end.
void BM_WholeRead(benchmark::State& state) {
    const std::string path = table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto q = openQuery(path);
        q->last();
        benchmark::DoNotOptimize(q->recordCount());
        state.PauseTiming();
        q.reset();
        state.ResumeTiming();
    }
    malloc_trim(0);
    const std::size_t before = bench::residentBytes();
    auto q = openQuery(path);
    q->last();
    const std::size_t held = bench::residentBytes() - before;
    const double raw = static_cast<double>(rawLoop(path));
    state.counters["memory_ratio"] = static_cast<double>(held) / raw;
}

constexpr int kSmall = 1'000;
constexpr int kLarge = 10'000'000;

BENCHMARK(BM_FirstRows)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RawSqliteLoop)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeRead)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the ratios of this run after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto time = [&](const std::string& name) {
            const auto it = times_.find(name);
            return it == times_.end() ? 0.0 : it->second;
        };
        auto name = [](const char* benchmark, int rows, int iterations) {
            std::string n = benchmark;
            n.append("/").append(std::to_string(rows)).append("/iterations:");
            return n.append(std::to_string(iterations));
        };
        const double small = time(name("BM_FirstRows", kSmall, 20));
        const double first = time(name("BM_FirstRows", kLarge, 20));
        const double raw = time(name("BM_RawSqliteLoop", kLarge, 3));
        const double whole = time(name("BM_WholeRead", kLarge, 3));
        if (small > 0 && first > 0)
            std::printf("first rows, 10M / 1k rows: %.3f (goal <= 1.3)\n", first / small);
        if (raw > 0 && whole > 0)
            std::printf("whole read / raw loop, 10M rows: %.3f (goal <= 1.3)\n", whole / raw);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
