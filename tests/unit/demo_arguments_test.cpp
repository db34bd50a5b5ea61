// The demo-database maker's command line: what each line asks for, and the lines it refuses
// instead of taking an option for a file name.
#include <gtest/gtest.h>

#include "demo_arguments.h"

namespace tf::demo {
namespace {

using Action = DemoArguments::Action;

TEST(DemoArguments, ReadsWhatEachLineAsks) {
    // What one line must give in all four fields, so that each case also pins the defaults: the
    // path 1234.mdb, no server text and 0 rows. A count of 0 can only mean that --rows was absent,
    // as the reader refuses --rows 0.
    struct Case {
        std::vector<std::string> line;
        Action action;
        std::int64_t rows;
        const char* path;
        const char* server;
    };
    // An option may stand before or after the path. Help wins over what follows it: after -h the
    // unknown --no-such is no error. After -- a word is a path even if it starts with dashes, and
    // a lone dash is a path too.
    const Case cases[] = {
        {{}, Action::File, 0, "1234.mdb", ""},
        {{"other.mdb"}, Action::File, 0, "other.mdb", ""},
        {{"--rows", "1000000"}, Action::File, 1000000, "1234.mdb", ""},
        {{"--rows", "5", "big.mdb"}, Action::File, 5, "big.mdb", ""},
        {{"big.mdb", "--rows", "5"}, Action::File, 5, "big.mdb", ""},
        {{"--help"}, Action::Help, 0, "1234.mdb", ""},
        {{"-h", "--no-such"}, Action::Help, 0, "1234.mdb", ""},
        {{"--", "--help"}, Action::File, 0, "--help", ""},  // a file may be named so
        {{"-"}, Action::File, 0, "-", ""},
        {{"--server", "host=h dbname=d"}, Action::Server, 0, "1234.mdb", "host=h dbname=d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        const DemoArguments a = readDemoArguments(c.line);
        EXPECT_EQ(a.action, c.action);
        EXPECT_EQ(a.rows, c.rows);
        EXPECT_EQ(a.path, c.path);
        EXPECT_EQ(a.server, c.server);
    }
}

TEST(DemoArguments, RefusesWhatNoToolWouldTake) {
    // The word after --rows is taken as its value whatever it looks like, so -3 is refused as a
    // number and not as an unknown option. The whole word must be the number, which 12x is not.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--hlep"}, "unknown option --hlep"},
        {{"-x", "a.mdb"}, "unknown option -x"},
        {{"--rows"}, "option --rows needs a value"},
        {{"--rows", "0"}, "--rows takes a whole number of at least 1, not '0'"},
        {{"--rows", "12x"}, "--rows takes a whole number of at least 1, not '12x'"},
        {{"--rows", "-3"}, "--rows takes a whole number of at least 1, not '-3'"},
        {{"a.mdb", "b.mdb"}, "one database path at most"},
        {{"--server"}, "option --server needs a value"},
        {{"--server", "host=h", "a.mdb"}, "--server takes no --rows and no path"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(testing::PrintToString(line));
        try {
            readDemoArguments(line);
            // Notes the failure without leaving the test, so that the lines after this one are
            // still tried.
            ADD_FAILURE() << "taken";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), reason);
        }
    }
}

}  // namespace
}  // namespace tf::demo
