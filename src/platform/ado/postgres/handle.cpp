#include "handle.h"

#include <cstdint>

#include "platform/system/error_text.h"
#include "platform/system/exception.h"

namespace tf::ado::postgres {
namespace {

// libpq's texts run over several lines ("...failed: ...\n\tIs the server running ...?"): one
// line reads better in a message box.
std::string oneLine(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            space = !out.empty();
            continue;
        }
        if (space)
            out.push_back(' ');
        space = false;
        out.push_back(c);
    }
    return out;
}

[[noreturn]] void fail(const std::string& text) {
    throw EOleException(oleErrorText(text, kProviderFailure), kProviderFailure);
}

}  // namespace

Result check(PGresult* raw, PGconn* conn) {
    Result result(raw);
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const char* primary =
        result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = primary ? primary : oneLine(PQerrorMessage(conn));
    if (PQstatus(conn) == CONNECTION_BAD)
        fail("The connection to the database server was lost: " + text);
    fail(text);
}

void connectFailed(PGconn* conn) {
    fail(conn ? oneLine(PQerrorMessage(conn)) : std::string("out of memory"));
}

}  // namespace tf::ado::postgres
