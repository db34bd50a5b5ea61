// tableform-demo-db: makes the demo database (or the demo table on a PostgreSQL server) when it
// is missing; --help says how (demo_arguments.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_arguments.h"
#include "demo_database.h"
#include "demo_server_table.h"

namespace {

// Returns the exit code: 0 when the table was made or was already there, 1 when the connection or
// the SQL failed.
int makeServerTable(const char* conninfo) {
    try {
        if (!tf::demo::createDemoServerTable(conninfo)) {
            std::printf("the table 資料表1 exists on the server; left as it is\n");
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make the table on the server: %s\n", e.what());
        return 1;
    }
    std::printf("made the table 資料表1 on the server\n");
    return 0;
}

}  // namespace

// Exit codes: 0 for success, help or something already present, 1 when the work failed, 2 for bad
// arguments, which also print the usage to stderr.
int main(int argc, char** argv) {
    using tf::demo::DemoArguments;
    const std::string program = argc > 0 ? argv[0] : "tableform-demo-db";
    DemoArguments args;
    try {
        // Adding (argc > 0) skips the program name, yet keeps the range empty and valid when argc
        // is 0.
        args =
            tf::demo::readDemoArguments(std::vector<std::string>(argv + (argc > 0), argv + argc));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), e.what(),
                     tf::demo::demoUsage(program).c_str());
        return 2;
    }
    switch (args.action) {
        case DemoArguments::Action::Help:
            std::fputs(tf::demo::demoUsage(program).c_str(), stdout);
            return 0;
        case DemoArguments::Action::Server:
            return makeServerTable(args.server.c_str());
        case DemoArguments::Action::File:
            break;
    }
    const std::string& path = args.path;
    const std::int64_t rows = args.rows;
    try {
        // An existing path is never created again, since createDemoDatabase throws when the table
        // exists. With rows 0 the run ends here; with rows 500 it goes on to grow the table.
        if (std::filesystem::exists(path)) {
            std::printf("%s exists; left as it is\n", path.c_str());
            if (rows == 0)
                return 0;
        } else {
            tf::demo::createDemoDatabase(path);
            std::printf("made %s\n", path.c_str());
        }
        // Growing only adds rows, hence "at least": asking for 5 on a fresh table of 12 leaves 12.
        if (rows > 0) {
            tf::demo::growDemoTable(path, rows);
            // The cast matches %lld on platforms where std::int64_t is long.
            std::printf("資料表1 in %s holds at least %lld rows\n", path.c_str(),
                        static_cast<long long>(rows));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    return 0;
}
