// tableform-demo-db [path]: makes the demo database when it is missing (default 1234.mdb).
// tableform-demo-db --rows N [path]: the same, grown to N rows (a million, say) when it has
// fewer, for trying the program on a large table.
// tableform-demo-db --server <connection string>: makes the demo table 資料表1 on a PostgreSQL
// server when it is missing; the connection string is libpq's (a URI or "host=... dbname=...").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    std::int64_t rows = 0;
    int next = 1;
    if (argc > 2 && std::strcmp(argv[1], "--rows") == 0) {
        char* end = nullptr;
        rows = std::strtoll(argv[2], &end, 10);
        if (*end || rows < 1) {
            std::fprintf(stderr, "usage: %s --rows N [path]\n", argv[0]);
            return 2;
        }
        next = 3;
    }
    const std::string path = argc > next ? argv[next] : "1234.mdb";
    try {
        if (std::filesystem::exists(path)) {
            std::printf("%s exists; left as it is\n", path.c_str());
            if (rows == 0)
                return 0;
        } else {
            tf::demo::createDemoDatabase(path);
            std::printf("made %s\n", path.c_str());
        }
        if (rows > 0) {
            tf::demo::growDemoTable(path, rows);
            std::printf("資料表1 in %s holds at least %lld rows\n", path.c_str(),
                        static_cast<long long>(rows));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), e.what());
        return 1;
    }
    return 0;
}
