// A table on a PostgreSQL server: opening a million rows through the query against a raw libpq
// loop that reads every value, and storing an edit through the recordset against a raw
// prepared UPDATE, adding and deleting rows against raw prepared INSERTs and DELETEs, and a paste
// of many rows against a raw INSERT loop in one transaction. Needs a
// server: run it through tests/pg/with_server.sh, which starts one and names it in TF_PG_CONNINFO.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include "data/ado_query.h"
#include "pasted_rows.h"
#include "platform/ado/command.h"

namespace {

constexpr int kRows = 1'000'000;

std::string conninfo() {
    const char* c = std::getenv("TF_PG_CONNINFO");
    return c ? c : "";
}

PGconn* connect() {
    PGconn* conn = PQconnectdb(conninfo().c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    return conn;
}

void exec(PGconn* conn, const char* sql) {
    PGresult* r = PQexec(conn, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    PQclear(r);
}

// A five-column mixed table, made once per server.
void ensureTable() {
    static bool made = false;
    if (made)
        return;
    PGconn* conn = connect();
    exec(conn,
         "CREATE TABLE IF NOT EXISTS bench (id int PRIMARY KEY, name varchar(40),"
         " price double precision, created timestamp, qty int);"
         "INSERT INTO bench SELECT i, 'item number ' || i, i * 0.25,"
         " timestamp '2024-01-01' + i * interval '1 minute', i % 1000"
         " FROM generate_series(1, 1000000) i ON CONFLICT DO NOTHING");
    exec(conn, "VACUUM ANALYZE bench");
    PQfinish(conn);
    made = true;
}

// The baseline: connect, run the statement, read every value.
std::size_t rawLoop() {
    PGconn* conn = connect();
    PGresult* r = PQexec(conn, "select * from bench");
    std::size_t bytes = 0;
    const int rows = PQntuples(r);
    const int columns = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(r, row, c)) {
                benchmark::DoNotOptimize(PQgetvalue(r, row, c));
                bytes += static_cast<std::size_t>(PQgetlength(r, row, c));
            }
    PQclear(r);
    PQfinish(conn);
    return bytes;
}

std::unique_ptr<tf::TADOQuery> openQuery() {
    auto q = std::make_unique<tf::TADOQuery>(nullptr);
    q->setName("ADOQuery1");
    q->setConnectionString("Provider=PostgreSQL;Data Source=" + conninfo());
    q->setSql({"select * from bench"});
    q->open();
    q->last();  // the rest of the rows comes in the background: all of them count
    return q;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

template <typename F>
double secondsOf(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The machine is shared: the query and its baseline take turns, so that whatever else runs
// meanwhile weighs on both alike, and the medians are compared.
void BM_OpenAgainstRawLoop(benchmark::State& state) {
    ensureTable();
    std::vector<double> raw;
    std::vector<double> open;
    for (auto _ : state) {
        raw.push_back(secondsOf([] { benchmark::DoNotOptimize(rawLoop()); }));
        std::unique_ptr<tf::TADOQuery> q;
        open.push_back(secondsOf([&] { q = openQuery(); }));
        benchmark::DoNotOptimize(q->recordCount());
        q.reset();  // closing is not part of opening
    }
    state.counters["raw_ms"] = median(raw) * 1e3;
    state.counters["open_ms"] = median(open) * 1e3;
    state.counters["ratio"] = median(open) / median(raw);
    std::printf("open / raw loop, medians of %zu turns: %.3f (goal <= 1.3)\n", raw.size(),
                median(open) / median(raw));
}

// The p-th fraction's value (0.99: the 99th percentile).
double percentile(std::vector<double> v, double p) {
    const auto at = static_cast<std::ptrdiff_t>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + at, v.end());
    return v[static_cast<std::size_t>(at)];
}

PGresult* execRaw(PGconn* conn, const char* name, std::vector<std::string> params) {
    std::vector<const char*> values;
    for (const std::string& p : params)
        values.push_back(p.c_str());
    PGresult* r = PQexecPrepared(conn, name, static_cast<int>(values.size()), values.data(),
                                 nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    return r;
}

// Medians and 99th percentiles of one kind of change against its raw statement.
void report(benchmark::State& state, const char* what, const std::vector<double>& raw,
            const std::vector<double>& ours) {
    const double p50 = median(ours) / median(raw);
    const double p99 = percentile(ours, 0.99) / percentile(raw, 0.99);
    state.counters[std::string(what) + "_raw_p50_us"] = median(raw) * 1e6;
    state.counters[std::string(what) + "_p50_us"] = median(ours) * 1e6;
    state.counters[std::string(what) + "_p50_ratio"] = p50;
    state.counters[std::string(what) + "_p99_ratio"] = p99;
    std::printf("%s / raw, %zu turns: p50 %.3f (goal <= 1.1), p99 %.3f (goal <= 1.5)\n", what,
                raw.size(), p50, p99);
}

// A store as a post makes it (the changed column checked against what was read, the stored row
// read back into the snapshot) against a raw prepared UPDATE of another row of the same table,
// taking turns.
void BM_StoreAgainstRawUpdate(benchmark::State& state) {
    ensureTable();
    PGconn* conn = connect();
    PQclear(PQprepare(conn, "upd", "UPDATE bench SET name = $1 WHERE id = $2", 2, nullptr));
    tf::ado::Command command;
    command.setActiveConnection("Provider=PostgreSQL;Data Source=" + conninfo());
    command.setCommandText(u"select * from bench where id = 500000");
    auto rs = command.openRecordset();
    std::vector<double> raw;
    std::vector<double> store;
    int i = 0;
    for (auto _ : state) {
        const std::string name = std::to_string(i++ % 2);
        raw.push_back(secondsOf([&] { PQclear(execRaw(conn, "upd", {name, "500001"})); }));
        store.push_back(secondsOf([&] {
            rs->store({tf::ado::RowChange::Kind::Edit, 0, {{1, tf::DbValue::ofText(name)}}});
        }));
    }
    PQfinish(conn);
    report(state, "store", raw, store);
}

// Adding rows through the recordset against a raw prepared INSERT, then deleting them again
// (every column checked against what was read) against a raw prepared DELETE, taking turns.
void BM_InsertAndDeleteAgainstRaw(benchmark::State& state) {
    PGconn* conn = connect();
    exec(conn,
         "SET client_min_messages = warning; DROP TABLE IF EXISTS bench_rows;"
         "CREATE TABLE bench_rows (id int PRIMARY KEY, name varchar(40), qty int)");
    PQclear(PQprepare(conn, "ins", "INSERT INTO bench_rows (id, name, qty) VALUES ($1, $2, $3)", 3,
                      nullptr));
    PQclear(PQprepare(conn, "del", "DELETE FROM bench_rows WHERE id = $1", 1, nullptr));
    tf::ado::Command command;
    command.setActiveConnection("Provider=PostgreSQL;Data Source=" + conninfo());
    command.setCommandText(u"select * from bench_rows");
    auto rs = command.openRecordset();
    std::vector<double> rawInsert;
    std::vector<double> insert;
    int n = 0;
    for (auto _ : state) {
        ++n;
        const std::string name = "item number " + std::to_string(n);
        rawInsert.push_back(secondsOf([&] {
            PQclear(execRaw(conn, "ins", {std::to_string(-n), name, "7"}));
        }));
        insert.push_back(secondsOf([&] {
            rs->store({tf::ado::RowChange::Kind::Insert,
                       rs->recordCount(),
                       {{0, tf::DbValue::ofInteger(n)},
                        {1, tf::DbValue::ofText(name)},
                        {2, tf::DbValue::ofInteger(7)}}});
        }));
    }
    std::vector<double> rawDelete;
    std::vector<double> remove;
    for (int i = 1; i <= n; ++i) {
        rawDelete.push_back(
            secondsOf([&] { PQclear(execRaw(conn, "del", {std::to_string(-i)})); }));
        remove.push_back(secondsOf([&] { rs->remove(0); }));
    }
    PQfinish(conn);
    report(state, "insert", rawInsert, insert);
    report(state, "delete", rawDelete, remove);
}

// A paste of 100,000 rows of 3 columns as new records, the way the grid makes it once the
// clipboard's text is in hand (the text read into cells, each cell converted by its field's text
// rule, the rows stored as one through the dataset in one transaction), against a raw loop of
// one prepared INSERT per row in one transaction, with the values already in hand: both wait
// for the server's answer to each row. Taking turns, each on a fresh table.
constexpr int kPastedRows = 100'000;

void freshPasteTable(PGconn* conn) {
    exec(conn,
         "SET client_min_messages = warning; DROP TABLE IF EXISTS bench_paste;"
         "CREATE TABLE bench_paste (id serial PRIMARY KEY, ab varchar(50), n int,"
         " amount double precision);"
         "INSERT INTO bench_paste (ab, n, amount) VALUES ('first', 1, 0.5)");
}

void BM_PasteAgainstRawInsertLoop(benchmark::State& state) {
    PGconn* conn = connect();
    std::vector<std::string> names;
    for (int i = 0; i < kPastedRows; ++i)
        names.push_back("name " + std::to_string(i));
    const std::string text = bench::pastedText(kPastedRows);
    std::vector<double> raw;
    std::vector<double> paste;
    for (auto _ : state) {
        freshPasteTable(conn);
        PQclear(PQprepare(conn, "paste_ins",
                          "INSERT INTO bench_paste (ab, n, amount) VALUES ($1, $2, $3)", 3,
                          nullptr));
        raw.push_back(secondsOf([&] {
            exec(conn, "BEGIN");
            for (int i = 0; i < kPastedRows; ++i) {
                const std::string amount = std::to_string(i) + ".25";
                PQclear(execRaw(conn, "paste_ins",
                                {names[static_cast<std::size_t>(i)], std::to_string(i), amount}));
            }
            exec(conn, "COMMIT");
        }));

        freshPasteTable(conn);
        tf::TADOQuery q(nullptr);
        q.setName("ADOQuery1");
        q.setConnectionString("Provider=PostgreSQL;Data Source=" + conninfo());
        q.setSql({"select * from bench_paste"});
        q.open();
        paste.push_back(secondsOf([&] { bench::pasteAsNewRecords(q, text); }));
        if (q.recordCount() != kPastedRows + 1)
            state.SkipWithError("not every row was added");
    }
    PQfinish(conn);
    state.counters["raw_ms"] = median(raw) * 1e3;
    state.counters["paste_ms"] = median(paste) * 1e3;
    state.counters["ratio"] = median(paste) / median(raw);
    std::printf(
        "paste of 100,000 rows x 3 / raw INSERT loop, medians of %zu turns: %.3f "
        "(goal <= 1.5)\n",
        raw.size(), median(paste) / median(raw));
}

BENCHMARK(BM_OpenAgainstRawLoop)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_StoreAgainstRawUpdate)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_InsertAndDeleteAgainstRaw)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_PasteAgainstRawInsertLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (conninfo().empty()) {
        std::fprintf(stderr, "no server: run this through tests/pg/with_server.sh\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
