#pragma once
// One connection to a PostgreSQL server with the settings the recordset layer reads values by,
// the statements it has prepared, and a fresh connection after the old one was lost. Every
// wait for the server is bounded: a server that stops answering ends the wait with a failure
// instead of freezing the program.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "handle.h"
#include "platform/ado/handle_lease.h"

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

private:
    void connect();
    void applySettings();
    // Sends what libpq holds queued, then every result up to the end of the exchange.
    void flush(PGconn* c);
    Result nextResult(PGconn* c);
    std::vector<Result> resultsUntilIdle(PGconn* c);
    std::vector<Result> resultsUntilSync(PGconn* c);
    // Gives the connection up after the server stayed silent too long, and says so.
    [[noreturn]] void abandon();
    static void onNotice(void* self, const char* message);

    std::string conninfo_;
    std::chrono::milliseconds answerTimeout_;
    ConnectionHandle conn_;
    std::map<std::string, std::string> prepared_;  // statement text -> prepared name
    std::uint64_t preparedCount_ = 0;
    std::vector<std::string> notices_;  // what the server and libpq said while connecting
    bool connecting_ = false;
};

// A connection's session, shared by its reader and its writer (threading: handle_lease.h).
using SessionKeeper = HandleKeeper<Session>;

}  // namespace tf::ado::postgres
