#include "handle.h"

#include <cstdint>

#include "password_file.h"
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

}  // namespace

void providerFailure(const std::string& text) {
    throw EOleException(oleErrorText(text, kProviderFailure), kProviderFailure);
}

Result check(PGresult* raw, PGconn* conn) {
    Result result(raw);
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const char* primary =
        result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = primary ? primary : oneLine(PQerrorMessage(conn));
    if (PQstatus(conn) == CONNECTION_BAD)
        providerFailure("The connection to the database server was lost: " + text);
    providerFailure(text);
}

void connectFailed(PGconn* conn, const std::vector<std::string>& notices) {
    if (!conn)
        providerFailure("out of memory");
    std::string text = oneLine(PQerrorMessage(conn));
    for (const std::string& notice : notices)
        text += "; " + oneLine(notice);
    // libpq writes why it passed over the password file to standard error, which nobody sees.
    if (PQconnectionNeedsPassword(conn))
        if (std::optional<std::string> problem = passwordFileProblem(conn))
            text += "; " + *problem;
    providerFailure(text);
}

}  // namespace tf::ado::postgres
