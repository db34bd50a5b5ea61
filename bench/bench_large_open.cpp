// Tables of any size: opening until the first rows are ready, at a thousand and at ten million
// rows (the ratio should stay near 1); the whole background read of ten million rows against a
// plain sqlite3 loop reading every value; and the resident memory that the query holds once all
// of it is in, against the raw value bytes.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "mixed_table.h"
#include "ratio_reporter.h"
#include "raw_loop.h"

namespace {

namespace fs = std::filesystem;

std::string table(int rows) {
    return bench::mixedTable(rows);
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

double secondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Opening and the whole background read (last() waits for its end) against the raw loop. The
// machine is shared: the two take turns, so that whatever else runs weighs on both alike, and
// the medians are compared.
void BM_WholeReadAgainstRawLoop(benchmark::State& state) {
    const std::string path = table(static_cast<int>(state.range(0)));
    std::vector<double> raw;
    std::vector<double> whole;
    for (auto _ : state) {
        raw.push_back(secondsOf([&] { benchmark::DoNotOptimize(rawLoop(path)); }));
        std::unique_ptr<tf::TADOQuery> q;
        whole.push_back(secondsOf([&] {
            q = openQuery(path);
            q->last();
        }));
        q.reset();
    }
    state.counters["raw_ms"] = median(raw) * 1e3;
    state.counters["whole_ms"] = median(whole) * 1e3;
    state.counters["ratio"] = median(whole) / median(raw);
    std::printf("whole read / raw loop, 10M rows, medians of %zu turns: %.3f (goal <= 1.3)\n",
                raw.size(), median(whole) / median(raw));
    malloc_trim(0);
    const std::size_t before = bench::residentBytes();
    const std::size_t anonymousBefore = bench::anonymousBytes();
    auto q = openQuery(path);
    q->last();
    const std::size_t held = bench::residentBytes() - before;
    const std::size_t anonymous = bench::anonymousBytes() - anonymousBefore;
    state.counters["memory_ratio"] = static_cast<double>(held) / static_cast<double>(rawLoop(path));
    state.counters["anonymous_mb"] = static_cast<double>(anonymous) / 1e6;
    std::printf("resident anonymous memory of the 10M rows held: %.0f MB (goal for the whole "
                "window: <= 300 MB)\n",
                static_cast<double>(anonymous) / 1e6);
}

constexpr int kSmall = 1'000;
constexpr int kLarge = 10'000'000;

BENCHMARK(BM_FirstRows)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WholeReadAgainstRawLoop)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter(
        {{"BM_FirstRows/10000000/", "BM_FirstRows/1000/", "first rows, 10M / 1k rows", 1.3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
