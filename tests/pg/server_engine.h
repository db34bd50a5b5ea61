#pragma once
// The server engine for the tests that run on every engine: a schema of the test's own on the
// server that with_server.sh started, reached by the test's own client for what "another
// session" does.

#include <memory>
#include <string>

#include "pg/pg_support.h"
#include "support/engine_fixture.h"

namespace tf::pgtest {

class ServerEngine : public test::Engine {
public:
    static std::unique_ptr<test::Engine> make(std::string& whyNot) {
        const char* base = serverConninfo();
        if (!base) {
            whyNot = kNoServer;
            return nullptr;
        }
        return std::make_unique<ServerEngine>(base);
    }

    explicit ServerEngine(std::string base)
        : base_(std::move(base)), schema_(schemaOfCurrentTest()) {
        admin_ = freshSchema(base_, schema_);
    }

    std::string connection() const override {
        return "Provider=PostgreSQL;Data Source=" + schemaConninfo(base_, schema_);
    }
    // Port 1 in with_server.sh's socket folder: nothing listens there.
    std::string unreachableConnection() const override {
        const char* dir = std::getenv("TF_PG_DIR");
        return "Provider=PostgreSQL;Data Source=host=" + std::string(dir ? dir : "/nonexistent") +
               " port=1 user=tf";
    }
    std::string unreachableFailure() const override { return "Is the server running"; }

    void exec(const std::string& sql) override { admin_->exec(sql); }
    std::string text(const std::string& sql) override { return admin_->text(sql); }

    void freshTable(const std::string& extraColumns = "") override {
        admin_ = freshSchema(base_, schema_);
        exec(R"(CREATE TABLE "資料表1" (id serial PRIMARY KEY, ab varchar(50), cf varchar(50))" +
             extraColumns +
             R"(); INSERT INTO "資料表1" (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2'))");
    }
    void logUpdates() override {
        exec(R"sql(
CREATE TABLE log (n int);
CREATE FUNCTION logged() RETURNS trigger LANGUAGE plpgsql AS
    $$ BEGIN INSERT INTO log VALUES (1); RETURN NEW; END $$;
CREATE TRIGGER lu AFTER UPDATE ON "資料表1" FOR EACH ROW EXECUTE FUNCTION logged();
)sql");
    }

    std::string rows() override {
        return text(
            "SELECT string_agg(id || ':' || coalesce(ab, '-') || ':' || coalesce(cf, '-'), ',' "
            R"(ORDER BY id) FROM "資料表1")");
    }
    // Every row version the table holds: where it lies, the transaction that wrote it and all its
    // values. A store that was refused leaves none of them changed.
    std::string stored() override {
        return text(R"(SELECT string_agg(ctid || ' ' || xmin || ' ' || t::text, ',' ORDER BY id) )"
                    R"(FROM "資料表1" t)");
    }

    // "division by zero"; over x, so that the planner does not work it out beforehand.
    std::string failingWhere(const std::string& condition) const override {
        return "CASE WHEN " + condition + " THEN 1 / (x - x) ELSE 0 END";
    }

    std::string notNullRefusal(const std::string& column) const override {
        return "null value in column \"" + column +
               "\" of relation \"資料表1\" violates not-null constraint";
    }
    std::string uniqueRefusal(const std::string& column) const override {
        return "duplicate key value violates unique constraint \"資料表1_" + column + "_key\"";
    }

private:
    std::string base_;
    std::string schema_;
    std::unique_ptr<Client> admin_;
};

inline const test::EngineKind kServerEngine{"Server", &ServerEngine::make};

}  // namespace tf::pgtest
