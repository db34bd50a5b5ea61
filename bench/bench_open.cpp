// Opening a million rows and reading them all (the rest arrives in the background; last()
// waits for it): the query against a plain sqlite3 loop that steps the same statement and
// reads every value, and the memory the snapshot holds against the raw value bytes.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "ratio_reporter.h"
#include "raw_loop.h"

namespace {

constexpr int kRows = 1'000'000;
const std::string kPath =
    (std::filesystem::temp_directory_path() / "tableform-bench-1m.db").string();

// A five-column mixed table, made once and kept between runs.
void ensureTable() {
    if (std::filesystem::exists(kPath))
        return;
    sqlite3* db = nullptr;
    sqlite3_open(kPath.c_str(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE bench (id INTEGER PRIMARY KEY, name TEXT(40), price DOUBLE,"
        " created DATETIME, qty INT);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
        " INSERT INTO bench SELECT i, 'item number ' || i, i * 0.25,"
        " printf('2024-%02d-%02d %02d:%02d:%02d', i % 12 + 1, i % 28 + 1, i % 24, i % 60, i % 60),"
        " i % 1000 FROM n;",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

std::size_t rawLoop() {
    return bench::rawLoop(kPath, "select * from bench");
}

std::unique_ptr<tf::TADOQuery> openQuery() {
    auto q = std::make_unique<tf::TADOQuery>(nullptr);
    q->setName("ADOQuery1");
    q->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + kPath);
    q->setSql({"select * from bench"});
    q->open();
    q->last();
    return q;
}

void BM_RawSqliteLoop(benchmark::State& state) {
    ensureTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawLoop());
    state.counters["rows"] = kRows;
}

void BM_OpenQuery(benchmark::State& state) {
    ensureTable();
    for (auto _ : state) {
        auto q = openQuery();
        benchmark::DoNotOptimize(q->recordCount());
        state.PauseTiming();
        q.reset();  // closing is not part of opening
        state.ResumeTiming();
    }
    // Memory: the heap the open query holds, per row, against the raw value bytes per row.
    // Resident memory that the open query adds, measured by the kernel.
    malloc_trim(0);
    const std::size_t before = bench::residentBytes();
    auto q = openQuery();
    const std::size_t held = bench::residentBytes() - before;
    const double raw = static_cast<double>(rawLoop());
    state.counters["held_bytes_per_row"] = static_cast<double>(held) / kRows;
    state.counters["raw_bytes_per_row"] = raw / kRows;
    state.counters["memory_ratio"] = static_cast<double>(held) / raw;
}

BENCHMARK(BM_RawSqliteLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(
        {{"BM_OpenQuery", "BM_RawSqliteLoop", "open / raw loop time ratio", 1.3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
