#include "session.h"

#include <array>
#include <utility>

namespace tf::ado::postgres {
namespace {

// How long a store waits for a row that another session holds locked, unless the server, the
// role or the connection string sets a wait of its own.
constexpr const char* kLockTimeout = "5s";
// How long connecting may take, unless the connection string says otherwise.
constexpr const char* kConnectTimeout = "10";
constexpr std::size_t kMaxPrepared = 200;

struct ParamArrays {
    std::vector<const char*> values;
    std::vector<int> lengths;

    explicit ParamArrays(const Params& p) {
        for (const auto& v : p.values) {
            values.push_back(v ? v->data() : nullptr);
            lengths.push_back(v ? static_cast<int>(v->size()) : 0);
        }
    }
};

}  // namespace

Session::Session(const std::string& conninfo) {
    // Later entries win: the caller's string may set the timeout and the application name, but
    // the client encoding is always UTF-8, which is what the recordset layer holds text in.
    const std::array<const char*, 5> keywords{"connect_timeout", "fallback_application_name",
                                              "dbname", "client_encoding", nullptr};
    const std::array<const char*, 5> values{kConnectTimeout, "tableform", conninfo.c_str(), "UTF8",
                                            nullptr};
    conn_.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        connectFailed(conn_.get());
    // The server's notices would go to standard error; the program writes no log.
    PQsetNoticeProcessor(
        conn_.get(), [](void*, const char*) {}, nullptr);
    applySettings();
}

void Session::applySettings() {
    // The text forms that values are read and written in: ISO dates, shortest exact floats,
    // hexadecimal bytes, plain money amounts.
    const std::string settings =
        "SET datestyle = 'ISO, YMD'; SET intervalstyle = 'postgres';"
        "SET extra_float_digits = 1; SET bytea_output = 'hex'; SET lc_monetary = 'C';"
        "SELECT set_config('lock_timeout', '" +
        std::string(kLockTimeout) + "', false) WHERE current_setting('lock_timeout') = '0'";
    check(PQexec(conn_.get(), settings.c_str()), conn_.get());
}

PGconn* Session::connection() {
    if (PQstatus(conn_.get()) == CONNECTION_BAD) {
        prepared_.clear();  // they lived in the old server session
        beginPending_ = false;
        PQreset(conn_.get());
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            connectFailed(conn_.get());
        applySettings();
    }
    return conn_.get();
}

void Session::rollbackIfOpen() noexcept {
    beginPending_ = false;
    if (PQstatus(conn_.get()) == CONNECTION_OK && PQtransactionStatus(conn_.get()) != PQTRANS_IDLE)
        PQclear(PQexec(conn_.get(), "ROLLBACK"));
}

Result Session::exec(const std::string& sql) {
    PGconn* c = connection();
    return check(PQexec(c, sql.c_str()), c);
}

Result Session::exec(const std::string& sql, const Params& params) {
    PGconn* c = connection();
    ParamArrays a(params);
    return check(
        PQexecParams(c, sql.c_str(), static_cast<int>(params.values.size()), params.types.data(),
                     a.values.data(), a.lengths.data(), params.binary.data(), 0),
        c);
}

Result Session::execPrepared(const std::string& sql, const Params& params) {
    PGconn* c = connection();
    const bool withBegin = std::exchange(beginPending_, false);
    auto it = prepared_.find(sql);
    const bool known = it != prepared_.end();
    std::string name = known ? it->second : "tf_" + std::to_string(++preparedCount_);
    if (!known && prepared_.size() >= kMaxPrepared) {
        // Each set of changed columns is a statement of its own; a long session with very many
        // such sets starts over rather than keeping them all.
        check(PQexec(c, "DEALLOCATE ALL"), c);
        prepared_.clear();
    }
    const int n = static_cast<int>(params.values.size());
    ParamArrays a(params);

    // The transaction's BEGIN, the statement's preparation when it is new, and the statement
    // itself travel together: one round trip to the server.
    std::vector<Result> results;
    int queued = 0;
    if (PQenterPipelineMode(c) == 1) {
        if (withBegin && PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0))
            ++queued;
        if (!known && PQsendPrepare(c, name.c_str(), sql.c_str(), n, params.types.data()))
            ++queued;
        if (PQsendQueryPrepared(c, name.c_str(), n, a.values.data(), a.lengths.data(),
                                params.binary.data(), 0))
            ++queued;
        if (PQpipelineSync(c) == 1) {
            for (int i = 0; i < queued && PQstatus(c) == CONNECTION_OK; ++i) {
                Result r(PQgetResult(c));
                if (!r)
                    break;
                results.push_back(std::move(r));
                PQclear(PQgetResult(c));  // the end of this command's results
            }
            if (PQstatus(c) == CONNECTION_OK)
                PQclear(PQgetResult(c));  // the sync
        }
        PQexitPipelineMode(c);
    }
    const int expected = (withBegin ? 1 : 0) + (known ? 0 : 1) + 1;
    if (static_cast<int>(results.size()) != expected)
        check(nullptr, c);  // the connection broke on the way
    for (Result& r : results)
        r = check(r.release(), c);
    if (!known)
        prepared_.emplace(sql, std::move(name));
    return std::move(results.back());
}

void Session::beginWithNextStatement() {
    beginPending_ = true;
}

void Session::commit() {
    if (!std::exchange(beginPending_, false))
        exec("COMMIT");
}

}  // namespace tf::ado::postgres
