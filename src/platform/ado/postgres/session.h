#pragma once
// One connection to a PostgreSQL server with the settings the recordset layer reads values by,
// the statements it has prepared, and a fresh connection after the old one was lost. Every
// wait for the server is bounded: a server that stops answering ends the wait with a failure
// instead of freezing the program.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "handle.h"
#include "platform/ado/handle_lease.h"
#include "platform/system/wake_signal.h"
#include "socket_wait.h"

namespace tf::ado::postgres {

// How long the server may stay silent while an answer is awaited, unless the connection string
// says otherwise. Longer than the lock wait, so that a locked row ends with the server's words.
inline constexpr std::chrono::seconds kDefaultAnswerTimeout{15};

// Statement parameters: text unless marked binary; a missing value is NULL.
struct Params {
    std::vector<std::optional<std::string>> values;
    std::vector<Oid> types;  // 0: the server infers the type from where the parameter stands
    std::vector<int> binary;

    void add(std::optional<std::string> value, Oid type = 0, bool isBinary = false) {
        values.push_back(std::move(value));
        types.push_back(type);
        binary.push_back(isBinary ? 1 : 0);
    }
};

class Session {
public:
    // `conninfo` is a libpq connection string or URI; throws when the server cannot be reached
    // or refuses the login, or does not answer within `answerTimeout`.
    explicit Session(const std::string& conninfo,
                     std::chrono::seconds answerTimeout = kDefaultAnswerTimeout);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The connection; connects again first when the previous one was lost or given up.
    PGconn* connection();

    // From now on `stop`, once raised, ends every wait of this session as a wait given up: the
    // statement under way is cancelled (the request sent, not awaited) and the connection given
    // up at the next wait. Another thread stops a read this way without waiting for a server
    // that may not answer.
    void stopWith(std::shared_ptr<WakeSignal> stop) { stop_ = std::move(stop); }

    // A statement without parameters (several may be separated by ";").
    Result exec(const std::string& sql);
    // One statement with parameters, parsed for this call only.
    Result exec(const std::string& sql, const Params& params);
    // One statement with parameters, prepared on the server the first time this text is run.
    // It travels alone, in one round trip, and the server commits it by itself unless a
    // transaction is open.
    Result execPrepared(const std::string& sql, const Params& params);

    // Ends a transaction that a failure left open; never connects again, never throws.
    void rollbackIfOpen() noexcept;

    // Whether the last statement was sent and its answer never came (the server fell silent,
    // or the connection broke on the way): it may or may not have run.
    bool answerLost() const { return answerLost_; }

private:
    void connect();
    // Whether the server closed the connection while nothing was under way on it (a restart,
    // an administrator ending the session): such a connection looks sound until something is
    // sent, and what was sent would then be lost for nothing.
    bool closedWhileIdle();
    // Sends nothing; waits for the answer to what was just sent, noting whether it came.
    std::vector<Result> answer(PGconn* c, bool pipeline);
    void applySettings();
    void startStatement();
    // Waits for the socket, within the answer timeout. A wait the person gives up cancels the
    // statement, and the server then has a short time to confirm; without an answer the
    // connection is given up (and the statement's fate unknown: answerLost()).
    void await(PGconn* c, SocketWait wait);
    void cancel(PGconn* c);
    int stopDescriptor() const { return stop_ ? stop_->descriptor() : -1; }
    // Sends what libpq holds queued, then every result up to the end of the exchange.
    void flush(PGconn* c);
    Result nextResult(PGconn* c);
    std::vector<Result> resultsUntilIdle(PGconn* c);
    std::vector<Result> resultsUntilSync(PGconn* c);
    // Gives the connection up after the server stayed silent too long, and says so.
    [[noreturn]] void abandon();
    static void onNotice(void* self, const PGresult* notice);

    std::string conninfo_;
    std::chrono::milliseconds answerTimeout_;
    ConnectionHandle conn_;
    std::map<std::string, std::string> prepared_;  // statement text -> prepared name
    std::uint64_t preparedCount_ = 0;
    std::vector<std::string> notices_;  // what the server and libpq said while connecting
    bool connecting_ = false;
    bool closing_ = false;  // the server said its last word on this connection
    bool answerLost_ = false;
    bool cancelled_ = false;  // the statement under way was asked to stop
    std::shared_ptr<WakeSignal> stop_;
};

// A connection's session, shared by its reader and its writer (threading: handle_lease.h).
using SessionKeeper = HandleKeeper<Session>;

}  // namespace tf::ado::postgres
