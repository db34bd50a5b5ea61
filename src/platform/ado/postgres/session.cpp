#include "session.h"

#include <poll.h>

#include <array>
#include <charconv>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "local_zone.h"
#include "platform/system/exception.h"
#include "socket_wait.h"

namespace tf::ado::postgres {
namespace {

// How long a store waits for a row that another session holds locked, unless the server, the
// role or the connection string sets a wait of its own.
constexpr const char* kLockTimeout = "5s";
// How long connecting may take, unless the connection string says otherwise.
constexpr const char* kConnectTimeout = "10";
constexpr std::size_t kMaxPrepared = 200;
// How long the server may take to confirm a cancel before the connection is given up.
constexpr std::chrono::seconds kCancelGrace{2};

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

// The connection's own connect_timeout in seconds, as libpq reads it (below 2 counts as 2).
std::chrono::seconds connectTimeoutOf(PGconn* c) {
    int seconds = 0;
    PQconninfoOption* options = PQconninfo(c);
    for (PQconninfoOption* o = options; o && o->keyword; ++o)
        if (std::string_view(o->keyword) == "connect_timeout" && o->val) {
            const std::string_view v(o->val);
            std::from_chars(v.data(), v.data() + v.size(), seconds);
        }
    PQconninfoFree(options);
    if (seconds <= 0)
        std::from_chars(kConnectTimeout, kConnectTimeout + 2, seconds);
    return std::chrono::seconds(std::max(seconds, 2));
}

[[noreturn]] void noAnswer(std::chrono::milliseconds timeout) {
    providerFailure("The database server did not answer within " +
                    std::to_string(std::chrono::ceil<std::chrono::seconds>(timeout).count()) +
                    " s; the connection was closed");
}

// The first failure among `results` throws; otherwise the last result.
Result firstFailureOrLast(std::vector<Result>& results, PGconn* c) {
    if (results.empty())
        check(nullptr, c);  // the connection broke on the way
    for (Result& r : results)
        r = check(r.release(), c);
    return std::move(results.back());
}

}  // namespace

Session::Session(const std::string& conninfo, std::chrono::seconds answerTimeout)
    : conninfo_(conninfo), answerTimeout_(answerTimeout) {
    connect();
}

void Session::onNotice(void* self, const PGresult* notice) {
    auto* session = static_cast<Session*>(self);
    // What the server says while the connection is idle comes here too: a FATAL one is its
    // last word before it closes the connection.
    const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity &&
        (std::string_view(severity) == "FATAL" || std::string_view(severity) == "PANIC"))
        session->closing_ = true;
    // Once connected, the server's notices would go to standard error; the program writes no
    // log. While connecting they may be the only word on why it failed.
    if (session->connecting_)
        session->notices_.emplace_back(PQresultErrorMessage(notice));
}

void Session::connect() {
    conn_.reset();
    prepared_.clear();  // they lived in the old server session
    notices_.clear();
    closing_ = false;
    // Later entries win: the caller's string may set the timeout and the application name, but
    // the client encoding is always UTF-8, which is what the recordset layer holds text in.
    const std::array<const char*, 5> keywords{"connect_timeout", "fallback_application_name",
                                              "dbname", "client_encoding", nullptr};
    const std::array<const char*, 5> values{kConnectTimeout, "tableform", conninfo_.c_str(), "UTF8",
                                            nullptr};
    ConnectionHandle c(PQconnectStartParams(keywords.data(), values.data(), 1));
    if (!c)
        connectFailed(nullptr, {});
    // Set before the first exchange, so that what the server says while connecting is kept.
    PQsetNoticeReceiver(c.get(), &Session::onNotice, this);
    connecting_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{connecting_};

    // libpq's blocking connect would honour connect_timeout only per host; the whole attempt is
    // bounded here.
    const auto timeout = connectTimeoutOf(c.get());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (PQstatus(c.get()) != CONNECTION_BAD && state != PGRES_POLLING_OK &&
           state != PGRES_POLLING_FAILED) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const SocketWait wait =
            state == PGRES_POLLING_READING ? SocketWait::Read : SocketWait::Write;
        const WaitEnd end = waitForSocket(PQsocket(c.get()), wait, left, stopDescriptor());
        if (end == WaitEnd::GivenUp)
            providerFailure("Connecting to the database server was given up");
        if (end == WaitEnd::TimedOut)
            noAnswer(timeout);
        state = PQconnectPoll(c.get());
    }
    if (PQstatus(c.get()) != CONNECTION_OK)
        connectFailed(c.get(), notices_);
    // Sends never block: a server that stops reading cannot hold the program either.
    PQsetnonblocking(c.get(), 1);
    conn_ = std::move(c);
    applySettings();
}

void Session::applySettings() {
    // The text forms that values are read and written in: ISO dates, shortest exact floats,
    // hexadecimal bytes, plain money amounts.
    const std::string settings =
        "SET datestyle = 'ISO, YMD'; SET intervalstyle = 'postgres';"
        "SET extra_float_digits = 1; SET bytea_output = 'hex'; SET lc_monetary = 'C';"
        // A plain read of a table starts at its first row every time, not where another
        // session's scan of it happens to be: the same rows come in the same order.
        "SET synchronize_seqscans = off;"
        "SELECT set_config('lock_timeout', '" +
        std::string(kLockTimeout) + "', false) WHERE current_setting('lock_timeout') = '0'";
    exec(settings);

    // Server times in the person's own zone, read and typed alike; a zone that the connection
    // string sets is kept. A name that the server's zone database lacks gives way to the
    // offset now.
    const char* kZone =
        "SELECT set_config('TimeZone', $1, false) "
        "WHERE (SELECT source FROM pg_settings WHERE name = 'TimeZone') <> 'client'";
    const std::string zone = processTimeZone();
    Params p;
    p.add(zone);
    try {
        exec(kZone, p);
    } catch (const EOleException&) {
        if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
            throw;
        Params offset;
        offset.add(processFixedZone());
        exec(kZone, offset);
    }
}

PGconn* Session::connection() {
    if (!conn_ || PQstatus(conn_.get()) == CONNECTION_BAD || closedWhileIdle())
        connect();
    return conn_.get();
}

bool Session::closedWhileIdle() {
    PGconn* c = conn_.get();
    // Inside a transaction a new connection would lose what the transaction did so far: the
    // statement goes to the old one and fails there as it should.
    if (PQtransactionStatus(c) != PQTRANS_IDLE)
        return false;
    // An idle connection has nothing to read unless the server spoke first: a closing word
    // and then the end of the stream, or a notice (nothing lost by reading it now). libpq
    // hands the word on as a notice (onNotice) once it looks at it; the end may come later.
    pollfd p{};
    p.fd = PQsocket(c);
    p.events = POLLIN;
    for (int reads = 0; reads < 4 && ::poll(&p, 1, 0) > 0; ++reads) {
        if (!PQconsumeInput(c))
            return true;
        PQisBusy(c);  // has libpq look at what came, which hands a notice on
        if (PQstatus(c) == CONNECTION_BAD || closing_)
            return true;
    }
    return false;
}

void Session::abandon() {
    // Closing the socket also tells a server that is only slow to stop the statement, as soon
    // as it looks; the next call connects again.
    conn_.reset();
    prepared_.clear();
    noAnswer(answerTimeout_);
}

void Session::await(PGconn* c, SocketWait wait) {
    switch (waitForSocket(PQsocket(c), wait, cancelled_ ? kCancelGrace : answerTimeout_,
                          stopDescriptor())) {
        case WaitEnd::Ready:
            return;
        case WaitEnd::GivenUp:
            if (!cancelled_) {
                cancel(c);
                return;
            }
            break;
        case WaitEnd::TimedOut:
            break;
    }
    if (!cancelled_)
        abandon();
    conn_.reset();
    prepared_.clear();
    providerFailure(
        "The statement was cancelled, and the database server did not confirm it; the "
        "connection was closed");
}

void Session::cancel(PGconn* c) {
    cancelled_ = true;
    // libpq sends a cancel request on a connection of its own and waits for the server to
    // take it: on a thread of its own, which owns the request and ends by itself.
    std::shared_ptr<PGcancel> request(PQgetCancel(c), &PQfreeCancel);
    if (request)
        std::thread([request] {
            std::array<char, 256> why{};
            PQcancel(request.get(), why.data(), static_cast<int>(why.size()));
        }).detach();
}

void Session::flush(PGconn* c) {
    for (;;) {
        const int left = PQflush(c);
        if (left <= 0)
            return;  // sent, or broken: the results say which
        await(c, SocketWait::ReadOrWrite);
        if (!PQconsumeInput(c))
            return;
    }
}

Result Session::nextResult(PGconn* c) {
    while (PQisBusy(c)) {
        await(c, SocketWait::Read);
        if (!PQconsumeInput(c))
            break;  // broken: PQgetResult reports it
    }
    return Result(PQgetResult(c));
}

std::vector<Result> Session::resultsUntilIdle(PGconn* c) {
    flush(c);
    std::vector<Result> results;
    while (Result r = nextResult(c))
        results.push_back(std::move(r));
    return results;
}

void Session::startStatement() {
    answerLost_ = false;
    cancelled_ = false;
}

std::vector<Result> Session::answer(PGconn* c, bool pipeline) {
    answerLost_ = true;  // until the whole answer is in: abandon() leaves it so
    std::vector<Result> results = pipeline ? resultsUntilSync(c) : resultsUntilIdle(c);
    answerLost_ = results.empty() || PQstatus(c) == CONNECTION_BAD;
    return results;
}

std::vector<Result> Session::resultsUntilSync(PGconn* c) {
    flush(c);
    std::vector<Result> results;
    // Between two commands of a pipeline libpq reports "no result" once; more in a row only
    // when the connection broke.
    int emptyInARow = 0;
    while (emptyInARow < 2) {
        Result r = nextResult(c);
        if (!r) {
            ++emptyInARow;
            if (PQstatus(c) == CONNECTION_BAD)
                break;
            continue;
        }
        emptyInARow = 0;
        if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC)
            break;
        results.push_back(std::move(r));
    }
    return results;
}

void Session::rollbackIfOpen() noexcept {
    // A transaction that a failed statement aborted is open too: the server refuses everything
    // else on the connection until it ends.
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK)
        return;
    if (const PGTransactionStatusType t = PQtransactionStatus(conn_.get());
        t != PQTRANS_INTRANS && t != PQTRANS_INERROR)
        return;
    try {
        exec("ROLLBACK");
    } catch (...) {
        // The connection is given up then; a transaction dies with it.
    }
}

Result Session::exec(const std::string& sql) {
    startStatement();
    PGconn* c = connection();
    if (!PQsendQuery(c, sql.c_str()))
        check(nullptr, c);
    std::vector<Result> results = answer(c, false);
    return firstFailureOrLast(results, c);
}

Result Session::exec(const std::string& sql, const Params& params) {
    startStatement();
    PGconn* c = connection();
    ParamArrays a(params);
    if (!PQsendQueryParams(c, sql.c_str(), static_cast<int>(params.values.size()),
                           params.types.data(), a.values.data(), a.lengths.data(),
                           params.binary.data(), 0))
        check(nullptr, c);
    std::vector<Result> results = answer(c, false);
    return firstFailureOrLast(results, c);
}

Result Session::execPrepared(const std::string& sql, const Params& params) {
    startStatement();
    PGconn* c = connection();
    auto it = prepared_.find(sql);
    const bool known = it != prepared_.end();
    std::string name = known ? it->second : "tf_" + std::to_string(++preparedCount_);
    if (!known && prepared_.size() >= kMaxPrepared) {
        // Each set of changed columns is a statement of its own; a long session with very many
        // such sets starts over rather than keeping them all.
        exec("DEALLOCATE ALL");
        prepared_.clear();
    }
    const int n = static_cast<int>(params.values.size());
    ParamArrays a(params);

    std::vector<Result> results;
    if (known) {
        if (!PQsendQueryPrepared(c, name.c_str(), n, a.values.data(), a.lengths.data(),
                                 params.binary.data(), 0))
            check(nullptr, c);
        results = answer(c, false);
    } else {
        // The statement's preparation and its first run travel together: one round trip.
        if (PQenterPipelineMode(c) != 1 ||
            !PQsendPrepare(c, name.c_str(), sql.c_str(), n, params.types.data()) ||
            !PQsendQueryPrepared(c, name.c_str(), n, a.values.data(), a.lengths.data(),
                                 params.binary.data(), 0) ||
            PQpipelineSync(c) != 1)
            check(nullptr, c);
        results = answer(c, true);
        PQexitPipelineMode(c);
    }
    Result r = firstFailureOrLast(results, c);
    if (!known)
        prepared_.emplace(sql, std::move(name));
    return r;
}

}  // namespace tf::ado::postgres
