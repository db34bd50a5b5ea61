// tableform-demo-db [path]: makes the demo database when it is missing (default 1234.mdb).
// tableform-demo-db --server <connection string>: makes the demo table 資料表1 on a PostgreSQL
// server when it is missing; the connection string is libpq's (a URI or "host=... dbname=...").
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "demo_database.h"
#include "demo_server_table.h"

namespace {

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

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--server") == 0) {
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s --server <connection string>\n", argv[0]);
            return 2;
        }
        return makeServerTable(argv[2]);
    }
    const std::string path = argc > 1 ? argv[1] : "1234.mdb";
    if (std::filesystem::exists(path)) {
        std::printf("%s exists; left as it is\n", path.c_str());
        return 0;
    }
    try {
        tf::demo::createDemoDatabase(path);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    std::printf("made %s\n", path.c_str());
    return 0;
}
