#pragma once
// Why libpq passed over the password file of a connection: it says so only on standard error.

#include <optional>
#include <string>

#include <libpq-fe.h>

namespace tf::ado::postgres {

// The reason libpq ignores the password file that `conn` names (its `passfile`, PGPASSFILE or
// ~/.pgpass), in libpq's words; nothing when the file is missing or fit for use.
std::optional<std::string> passwordFileProblem(PGconn* conn);

}  // namespace tf::ado::postgres
