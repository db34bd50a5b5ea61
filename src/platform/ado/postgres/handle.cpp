/*
 * Turns libpq and server failures into EOleException. check judges statement results and
 * connectFailed reports failed connection attempts; both tidy libpq's own text with libpqLines and
 * throw through providerFailure.
 */
#include "handle.h"

#include <cstdint>

#include "password_file.h"
#include "platform/system/error_text.h"
#include "platform/system/exception.h"

namespace tf::ado::postgres {
// Blanks and line breaks are only remembered, and written once another visible character follows,
// so trailing ones vanish: "a \n\n  b\n" becomes "a\nb".
std::string libpqLines(std::string_view text) {
    std::string out;
    bool blank = false;    // blanks seen since the last character of the line
    bool newLine = false;  // a line break seen since the last character
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            newLine = !out.empty();
            blank = false;
            continue;
        }
        if (c == '\t' || c == ' ') {
            // Blanks after a line break are indent and do not count.
            blank = !newLine && !out.empty();
            continue;
        }
        if (newLine)
            out.push_back('\n');
        else if (blank)
            out.push_back(' ');
        newLine = blank = false;
        out.push_back(c);
    }
    return out;
}

void providerFailure(const std::string& text) {
    throw EOleException(oleErrorText(text, kProviderFailure), kProviderFailure);
}

Result check(PGresult* raw, PGconn* conn) {
    // Owning the result first means it is cleared on the throwing paths as well.
    Result result(raw);
    // A null result, as libpq gives when it runs out of memory, counts as a fatal error. So does
    // any status other than the two below, an empty query included.
    ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    const char* primary =
        result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string text = primary ? primary : libpqLines(PQerrorMessage(conn));
    if (PQstatus(conn) == CONNECTION_BAD)
        providerFailure("The connection to the database server was lost: " + text);
    providerFailure(text);
}

void connectFailed(PGconn* conn, const std::vector<std::string>& notices) {
    if (!conn)
        providerFailure("out of memory");
    // The connection is only read here; closing it remains the caller's task.
    std::string text = libpqLines(PQerrorMessage(conn));
    for (const std::string& notice : notices)
        text += "\n" + libpqLines(notice);
    // libpq writes why it passed over the password file to standard error, which nobody sees.
    if (PQconnectionNeedsPassword(conn))
        if (std::optional<std::string> problem = passwordFileProblem(conn))
            text += "\n" + *problem;
    providerFailure(text);
}

}  // namespace tf::ado::postgres
