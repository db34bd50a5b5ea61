// Storing through the dataset against the same work done with raw sqlite3 calls on the same
// file: an edit of two fields, an insert and a delete, each reaching the file at once. Both
// sides alternate round by round, so that the disk's mood is shared; the figures are the
// median and 99th percentile of each side and their ratios, at 1,000 and 1,000,000 rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "platform/system/exception.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Enough samples for a 99th percentile that isn't simply the slowest one: with 300 the index is
// 0.99 * 299, cut to 296, so three slower rounds lie above it.
constexpr int kRounds = 300;

// The row count is part of the name, so the 1,000 and 1,000,000 row runs never share a file.
std::string tablePath(int rows) {
    return (fs::temp_directory_path() / ("tableform-bench-store-" + std::to_string(rows) + ".db"))
        .string();
}

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error);
        std::exit(1);
    }
}

// The demo table's shape, `rows` rows; made anew for each run so both sides start alike.
void makeTable(const std::string& path, int rows) {
    // An earlier run's file has to go first, or CREATE TABLE would fail on the existing table and
    // end the program.
    fs::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // One call runs both statements. The recursion stops once i reaches `rows`, so 1,000 gives ids
    // 1 to 1,000.
    exec(db,
         "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT(50), cf TEXT(50),"
         " amount DOUBLE, created DATETIME);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(rows) +
             ") INSERT INTO 資料表1 (ab, cf, amount, created) SELECT 'ab ' || i, 'cf ' || i,"
             " i * 0.5, '2024-01-01 10:00:00' FROM n;");
    sqlite3_close(db);
}

// Raw sqlite3: one prepared statement per job, reused, in autocommit.
class Raw {
public:
    // The table must exist already: the open mode doesn't create a file, and preparing compiles
    // against the schema. The query holds its own connection to the same file, so the busy timeout
    // lets a locked moment be waited out for up to five seconds.
    explicit Raw(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_busy_timeout(db_, 5000);
        prepare(&update_, "UPDATE 資料表1 SET ab = ?, cf = ? WHERE id = ?");
        prepare(&insert_, "INSERT INTO 資料表1 (ab, cf) VALUES (?, ?)");
        prepare(&remove_, "DELETE FROM 資料表1 WHERE id = ?");
    }
    // Statements are finalized before the close, because sqlite3_close refuses a connection that
    // still has some.
    ~Raw() {
        sqlite3_finalize(update_);
        sqlite3_finalize(insert_);
        sqlite3_finalize(remove_);
        sqlite3_close(db_);
    }
    void update(std::int64_t id, const std::string& ab, const std::string& cf) {
        sqlite3_bind_text(update_, 1, ab.data(), static_cast<int>(ab.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update_, 2, cf.data(), static_cast<int>(cf.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update_, 3, id);
        run(update_);
    }
    // The returned rowid is the new row's id, since id is the INTEGER PRIMARY KEY; the caller
    // needs it to delete that row again.
    std::int64_t insert(const std::string& ab, const std::string& cf) {
        sqlite3_bind_text(insert_, 1, ab.data(), static_cast<int>(ab.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert_, 2, cf.data(), static_cast<int>(cf.size()), SQLITE_TRANSIENT);
        run(insert_);
        return sqlite3_last_insert_rowid(db_);
    }
    void remove(std::int64_t id) {
        sqlite3_bind_int64(remove_, 1, id);
        run(remove_);
    }

private:
    void prepare(sqlite3_stmt** s, const char* sql) {
        sqlite3_prepare_v2(db_, sql, -1, s, nullptr);
    }
    // In autocommit, a step that returns SQLITE_DONE has also committed. The reset must follow, as
    // a statement that has been stepped refuses new bindings until then. An UPDATE or DELETE that
    // matches no row also counts as done.
    static void run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            std::exit(1);
        sqlite3_reset(s);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

std::unique_ptr<tf::TADOQuery> openQuery(const std::string& path) {
    auto q = std::make_unique<tf::TADOQuery>(nullptr);
    q->setName("ADOQuery1");
    q->setConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + path);
    q->setSql({"select * from 資料表1"});
    q->open();
    return q;
}

template <typename F>
double micros(F&& f) {
    auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Works on its own sorted copy, so the samples keep their order. It needs at least one sample; the
// index is rounded down, so p = 0.5 of 300 takes index 149.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Times in microseconds, one per round on each side.
struct Samples {
    std::vector<double> ours, raw;
};

// Ratios are ours over raw, so a value above 1 means the dataset is slower. Each percentile is
// taken per side, not from paired rounds.
void report(benchmark::State& state, const char* job, const Samples& s) {
    const double p50 = percentile(s.ours, 0.5), r50 = percentile(s.raw, 0.5);
    const double p99 = percentile(s.ours, 0.99), r99 = percentile(s.raw, 0.99);
    state.counters[std::string(job) + "_p50_ratio"] = p50 / r50;
    state.counters[std::string(job) + "_p99_ratio"] = p99 / r99;
    std::printf(
        "%-8s rows=%-8lld ours p50 %8.1f us p99 %8.1f us | raw p50 %8.1f us p99 %8.1f us"
        " | ratio p50 %.2f p99 %.2f\n",
        job, static_cast<long long>(state.range(0)), p50, p99, r50, r99, p50 / r50, p99 / r99);
}

void BM_Store(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string path = tablePath(rows);
    for (auto _ : state) {
        makeTable(path, rows);
        auto q = openQuery(path);
        Raw raw(path);
        // Looked up once here, so that finding a field by name stays out of the timed edits and
        // inserts.
        tf::TField& ab = q->fieldByName("ab");
        tf::TField& cf = q->fieldByName("cf");
        Samples edit, add, remove;
        for (int i = 0; i < kRounds; ++i) {
            const std::string a = "ab " + std::to_string(i), c = "cf " + std::to_string(i);
            // The same row on both sides: the middle one.
            q->moveBy(static_cast<std::ptrdiff_t>(rows / 2) -
                      static_cast<std::ptrdiff_t>(q->recNo()));
            // The whole cycle is timed, from entering edit mode to the post that stores both
            // fields together.
            edit.ours.push_back(micros([&] {
                q->edit();
                ab.setValue(tf::Variant(a));
                cf.setValue(tf::Variant(c));
                q->post();
            }));
            edit.raw.push_back(micros([&] { raw.update(rows / 2 + 2, a, c); }));
            // A new row in the middle of the table, then gone again.
            add.ours.push_back(micros([&] {
                q->insert();
                ab.setValue(tf::Variant(a));
                cf.setValue(tf::Variant(c));
                q->post();
            }));
            // Declared outside the timed lambda so that the raw delete below can use it.
            std::int64_t id = 0;
            add.raw.push_back(micros([&] { id = raw.insert(a, c); }));
            // Deletes the current record, so nothing may move the cursor between the post above
            // and this call.
            remove.ours.push_back(micros([&] { q->deleteRecord(); }));
            remove.raw.push_back(micros([&] { raw.remove(id); }));
        }
        report(state, "edit", edit);
        report(state, "insert", add);
        report(state, "delete", remove);
    }
    // The query and the raw connection belong to the loop body, so both are closed by now.
    fs::remove(path);
}
// One iteration is enough, as it holds all the rounds. Its overall time includes building the
// table, so the counters and printed lines are the figures to read.
BENCHMARK(BM_Store)->Arg(1'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
