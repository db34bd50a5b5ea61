#pragma once
// The command line of tableform-demo-db, read as command-line tools read theirs: options first
// (--help, --rows N, --server CONNINFO), `--` ends them, anything else starting with '-' is an
// unknown option, and at most one database path follows.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tf::demo {

struct DemoArguments {
    enum class Action { Help, File, Server };
    Action action = Action::File;
    std::int64_t rows = 0;          // File: grow the table to this many rows; 0 leaves it
    std::string path = "1234.mdb";  // File
    std::string server;             // Server: libpq's connection string
};

// What to do; std::invalid_argument with the reason when the line asks for nothing sensible.
DemoArguments readDemoArguments(const std::vector<std::string>& arguments);

// The usage text, for --help and after a refused line.
std::string demoUsage(const std::string& program);

}  // namespace tf::demo
