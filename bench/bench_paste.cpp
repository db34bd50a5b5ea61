// Pasting 100,000 rows of 3 columns as new records, the way the grid does it once the clipboard's
// text is in hand: the tab-separated text read into cells, every cell converted by its field's
// text rule, and the rows stored as one through the dataset, in one transaction. The baseline is
// a raw loop of one prepared INSERT in one transaction on the same kind of file, with the same
// values already in hand as numbers and texts. Each iteration starts on a fresh file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "pasted_rows.h"
#include "platform/ado/runtime.h"
#include "ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;

std::string tablePath() {
    return (fs::temp_directory_path() / "tableform-bench-paste.db").string();
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

void makeTable(const std::string& path) {
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db,
         "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT(50), n INT,"
         " amount DOUBLE);"
         "INSERT INTO 資料表1 (ab, n, amount) VALUES ('first', 1, 0.5);");
    sqlite3_close(db);
}

const std::string& pastedText() {
    static const std::string text = bench::pastedText(kRows);
    return text;
}

void BM_PasteThroughDataset(benchmark::State& state) {
    const std::string path = tablePath();
    for (auto _ : state) {
        state.PauseTiming();
        makeTable(path);
        tf::TADOQuery q(nullptr);
        q.setName("ADOQuery1");
        q.setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
        q.setSql({"select * from 資料表1"});
        q.open();
        state.ResumeTiming();

        bench::pasteAsNewRecords(q, pastedText());
        if (q.recordCount() != kRows + 1)
            state.SkipWithError("not every row was added");
    }
}

void BM_RawPreparedInsertLoop(benchmark::State& state) {
    const std::string path = tablePath();
    std::vector<std::string> names;
    for (int i = 0; i < kRows; ++i)
        names.push_back("name " + std::to_string(i));
    for (auto _ : state) {
        state.PauseTiming();
        makeTable(path);
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        state.ResumeTiming();

        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO 資料表1 (ab, n, amount) VALUES (?, ?, ?)", -1, &insert,
                           nullptr);
        exec(db, "BEGIN");
        for (int i = 0; i < kRows; ++i) {
            const std::string& name = names[static_cast<std::size_t>(i)];
            sqlite3_bind_text(insert, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 2, i);
            sqlite3_bind_double(insert, 3, i + 0.25);
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::exit(1);
            sqlite3_reset(insert);
        }
        exec(db, "COMMIT");
        sqlite3_finalize(insert);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PasteThroughDataset)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawPreparedInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    tf::ado::startRuntime();  // as the program starts it
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"BM_PasteThroughDataset", "BM_RawPreparedInsertLoop",
                                    "paste of 100,000 rows x 3 / raw INSERT loop", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
