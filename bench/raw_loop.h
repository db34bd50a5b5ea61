#pragma once
// The baseline of the opening benchmarks: a plain sqlite3 loop that steps a statement and reads
// every value, opened with the flags the query uses, so that only the reading differs.

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace bench {

// Reads every value of `sql` on the file `path`; returns the raw value bytes (8 for a number,
// the length of a text or blob).
inline std::size_t rawLoop(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    std::size_t bytes = 0;
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
                    bytes += 8;
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(s, c));
                    bytes += 8;
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(s, c));
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
                    break;
                case SQLITE_BLOB:
                    benchmark::DoNotOptimize(sqlite3_column_blob(s, c));
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c));
                    break;
                default:
                    break;
            }
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return bytes;
}

// The resident memory of the whole process, as the kernel counts it.
inline std::size_t residentBytes() {
    std::size_t pages = 0;
    std::size_t resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu %zu", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The process's resident anonymous memory (RssAnon): what the system cannot drop or write back
// to a file when memory runs short.
inline std::size_t anonymousBytes() {
    std::size_t kib = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "RssAnon: %zu kB", &kib) == 1)
                break;
        std::fclose(f);
    }
    return kib * 1024;
}

}  // namespace bench
