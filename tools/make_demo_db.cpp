// tableform-demo-db [path]: makes the demo database when it is missing (default 1234.mdb).
#include <cstdio>
#include <filesystem>

#include "demo_database.h"

int main(int argc, char** argv) {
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
