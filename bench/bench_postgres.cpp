// A table on a PostgreSQL server: opening a million rows through the query against a raw libpq
// loop that reads every value, and storing an edit through the recordset against a raw
// prepared UPDATE. Needs a server: run it through tests/pg/with_server.sh, which starts one and
// names it in TF_PG_CONNINFO.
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

// A store as a post makes it (the changed column checked against what was read, in one
// transaction, the stored row read back into the snapshot) against a raw prepared UPDATE of
// another row of the same table, taking turns.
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
        raw.push_back(secondsOf([&] {
            const char* values[] = {name.c_str(), "500001"};
            PGresult* r = PQexecPrepared(conn, "upd", 2, values, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                std::exit(1);
            PQclear(r);
        }));
        store.push_back(secondsOf([&] {
            rs->store({tf::ado::RowChange::Kind::Edit, 0, {{1, tf::DbValue::ofText(name)}}});
        }));
    }
    PQfinish(conn);
    state.counters["raw_p50_us"] = median(raw) * 1e6;
    state.counters["store_p50_us"] = median(store) * 1e6;
    state.counters["ratio"] = median(store) / median(raw);
    std::printf("store / raw UPDATE, p50 of %zu turns: %.3f (goal <= 1.1)\n", raw.size(),
                median(store) / median(raw));
}

BENCHMARK(BM_OpenAgainstRawLoop)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_StoreAgainstRawUpdate)->Unit(benchmark::kMicrosecond)->Iterations(3000);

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
