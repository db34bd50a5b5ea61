#pragma once
// The file engine for the tests that run on every engine: 1234.mdb in a fresh working directory
// of the test's own, as the window names it.

#include <cstdio>
#include <memory>
#include <string>

#include "support/engine_fixture.h"
#include "support/query_fixture.h"
#include "support/temp_dir.h"

namespace tf::test {

class FileEngine : public Engine {
public:
    static constexpr const char* kFile = "1234.mdb";

    static std::unique_ptr<Engine> make(std::string&) { return std::make_unique<FileEngine>(); }

    std::string connection() const override { return kConnection; }
    std::string unreachableConnection() const override {
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=missing.mdb;"
               "Persist Security Info=False";
    }
    std::string unreachableFailure() const override {
        return "\"missing.mdb\": unable to open database file: No such file or directory";
    }

    void exec(const std::string& sql) override { execSql(kFile, sql); }
    std::string text(const std::string& sql) override { return queryText(kFile, sql); }

    void freshTable(const std::string& extraColumns = "") override {
        std::remove(kFile);
        exec(R"(CREATE TABLE "資料表1" (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50))" +
             extraColumns +
             R"(); INSERT INTO "資料表1" (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2'))");
    }
    void logUpdates() override {
        exec(R"(CREATE TABLE log (n); CREATE TRIGGER lu AFTER UPDATE ON "資料表1" BEGIN )"
             "INSERT INTO log VALUES (1); END");
    }

    std::string rows() override {
        return text(
            "SELECT group_concat(id || ':' || ifnull(ab, '-') || ':' || ifnull(cf, '-'), ',') "
            R"(FROM (SELECT * FROM "資料表1" ORDER BY id))");
    }
    // The file's bytes.
    std::string stored() override { return readBytes(kFile); }

    // The smallest integer has no absolute value: "integer overflow". The expression depends on
    // x, so that it is not worked out once for all rows.
    std::string failingWhere(const std::string& condition) const override {
        return "CASE WHEN " + condition + " THEN abs(x - x - 9223372036854775807 - 1) ELSE 0 END";
    }

    std::string notNullRefusal(const std::string& column) const override {
        return "NOT NULL constraint failed: 資料表1." + column;
    }
    std::string uniqueRefusal(const std::string& column) const override {
        return "UNIQUE constraint failed: 資料表1." + column;
    }

private:
    TempDir dir_{true};
};

inline const EngineKind kFileEngine{"File", &FileEngine::make};

}  // namespace tf::test
