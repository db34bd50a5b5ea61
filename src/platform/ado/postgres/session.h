#pragma once
// One connection to a PostgreSQL server with the settings the recordset layer reads values by,
// the statements it has prepared, and a fresh connection after the old one was lost.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "handle.h"

namespace tf::ado::postgres {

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
    // or refuses the login.
    explicit Session(const std::string& conninfo);

    // The connection; connects again first when the previous one was lost.
    PGconn* connection();

    // A statement without parameters (several may be separated by ";").
    Result exec(const std::string& sql);
    // One statement with parameters, parsed for this call only.
    Result exec(const std::string& sql, const Params& params);
    // One statement with parameters, prepared on the server the first time this text is run.
    Result execPrepared(const std::string& sql, const Params& params);

    // A transaction around the next prepared statement and what follows until commit(): its
    // BEGIN goes with that statement, saving a round trip. A commit with no statement since
    // sends nothing.
    void beginWithNextStatement();
    void commit();
    // Ends a transaction that a failure left open; never connects again, never throws.
    void rollbackIfOpen() noexcept;

private:
    void applySettings();

    ConnectionHandle conn_;
    std::map<std::string, std::string> prepared_;  // statement text -> prepared name
    std::uint64_t preparedCount_ = 0;
    bool beginPending_ = false;
};

}  // namespace tf::ado::postgres
