// libpq's texts in the error box: its lines stay lines, nothing is doubled but the closing
// period that the error display's rule adds. No server is needed: libpq's own failures suffice.
#include <string>

#include <gtest/gtest.h>

#include "platform/ado/postgres/handle.h"
#include "platform/system/error_text.h"
#include "platform/system/exception.h"

namespace {

using tf::ado::postgres::libpqLines;

// What the error box shows for a provider failure with libpq's text `text`.
std::string boxText(const std::string& text) {
    return tf::withClosingPeriod(tf::oleErrorText(libpqLines(text), 0));
}

TEST(LibpqLines, KeepLinesWithoutIndentOrTrailingBreak) {
    EXPECT_EQ(libpqLines("connection to server at \"db\" (10.0.0.1), port 5432 failed: Connection "
                         "refused\n\tIs the server running on that host and accepting TCP/IP "
                         "connections?\n"),
              "connection to server at \"db\" (10.0.0.1), port 5432 failed: Connection refused\n"
              "Is the server running on that host and accepting TCP/IP connections?");
    // libpq 16's second line after a refused password.
    EXPECT_EQ(libpqLines("connection to server at \"db\", port 5432 failed: FATAL:  password "
                         "authentication failed for user \"alice\"\npassword retrieved from file "
                         "\"/home/alice/.pgpass\"\n"),
              "connection to server at \"db\", port 5432 failed: FATAL: password authentication "
              "failed for user \"alice\"\npassword retrieved from file \"/home/alice/.pgpass\"");
}

TEST(LibpqLines, NothingDoubled) {
    EXPECT_EQ(libpqLines("a  b\t\tc \n\n\t\n  d  \r\n\n"), "a b c\nd");
    EXPECT_EQ(libpqLines("\n\t lead\n"), "lead");
    EXPECT_EQ(libpqLines(" \n\t\n"), "");
    EXPECT_EQ(libpqLines(""), "");
    EXPECT_EQ(libpqLines("one line"), "one line");
}

// Two hosts tried, each with its own two lines; the box's period rule adds one "." at the very
// end and nowhere else.
TEST(LibpqLines, BoxTextKeepsEveryLineAndAddsOnlyTheClosingPeriod) {
    const std::string refused =
        "connection to server at \"localhost\" (::1), port 1 failed: Connection refused\n"
        "\tIs the server running on that host and accepting TCP/IP connections?\n"
        "connection to server at \"localhost\" (127.0.0.1), port 1 failed: Connection refused\n"
        "\tIs the server running on that host and accepting TCP/IP connections?\n";
    EXPECT_EQ(boxText(refused),
              "connection to server at \"localhost\" (::1), port 1 failed: Connection refused\n"
              "Is the server running on that host and accepting TCP/IP connections?\n"
              "connection to server at \"localhost\" (127.0.0.1), port 1 failed: Connection "
              "refused\n"
              "Is the server running on that host and accepting TCP/IP connections?.");
    EXPECT_EQ(boxText("server closed the connection unexpectedly\n\tThis probably means the "
                      "server terminated abnormally\n\tbefore or while processing the request.\n"),
              "server closed the connection unexpectedly\n"
              "This probably means the server terminated abnormally\n"
              "before or while processing the request.");
}

// libpq's real text for a socket folder with no server, through the one place where it becomes
// an exception: its two lines stay two lines, the notices follow on lines of their own.
TEST(LibpqLines, ConnectFailureKeepsLibpqsLines) {
    PGconn* conn = PQconnectdb("host=/nonexistent/tableform-test port=5 connect_timeout=2");
    ASSERT_NE(conn, nullptr);
    ASSERT_EQ(PQstatus(conn), CONNECTION_BAD);
    try {
        tf::ado::postgres::connectFailed(conn, {"WARNING:  first notice\n", "second\n"});
    } catch (const tf::EOleException& e) {
        EXPECT_EQ(tf::withClosingPeriod(e.message()),
                  "connection to server on socket \"/nonexistent/tableform-test/.s.PGSQL.5\" "
                  "failed: No such file or directory\n"
                  "Is the server running locally and accepting connections on that socket?\n"
                  "WARNING: first notice\n"
                  "second.");
    }
    PQfinish(conn);
}

}  // namespace
