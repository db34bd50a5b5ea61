#pragma once
// Owned libpq handles, and the one place where libpq and server failures become exceptions.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <libpq-fe.h>

#include "platform/ado/sql_names.h"

namespace tf::ado::postgres {

using ado::quoteIdentifier;

// The runtime's code for an unspecified provider failure, which every refusal here carries.
inline constexpr std::int32_t kProviderFailure = static_cast<std::int32_t>(0x80004005);

struct FinishConnection {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using ConnectionHandle = std::unique_ptr<PGconn, FinishConnection>;

struct ClearResult {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ClearResult>;

// Takes ownership of `result` and returns it when it reports success (a command done, rows
// returned). Otherwise throws an EOleException with the server's primary message, or libpq's
// own text when there is no server message; a connection that broke meanwhile is said to be
// lost.
Result check(PGresult* result, PGconn* conn);

// libpq's text as the error box shows it: its lines stay lines ("...failed: Connection refused",
// "Is the server running on that host...?"), each without its indent and trailing blanks, with
// runs of blanks as one space ("FATAL:  password..." reads "FATAL: password..."); empty lines,
// and the line break at the end, are dropped.
std::string libpqLines(std::string_view text);

// Throws for a connection attempt that failed: libpq's text, then what the server said while
// connecting (`notices`), then why no password was found when that is the reason, each on
// lines of its own.
[[noreturn]] void connectFailed(PGconn* conn, const std::vector<std::string>& notices);

// Throws an EOleException with `text`, as for every refusal here.
[[noreturn]] void providerFailure(const std::string& text);

}  // namespace tf::ado::postgres
