#pragma once
// The server that tests/pg/with_server.sh started, reached outside the code under test, and a
// schema of its own for each test.

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace tf::pgtest {

// A libpq connection of the test's own; every failure is a test failure (std::runtime_error).
class Client {
public:
    explicit Client(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(conn_.get()) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(conn_.get()));
        PQsetNoticeProcessor(
            conn_.get(), [](void*, const char*) {}, nullptr);
    }

    void exec(const std::string& sql) {
        Result r(PQexec(conn_.get(), sql.c_str()));
        auto status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string(PQerrorMessage(conn_.get())) + " in: " + sql);
    }

    // The first column of the first row as text ("NULL" for null, "<no row>" for none).
    std::string text(const std::string& sql) {
        Result r(PQexec(conn_.get(), sql.c_str()));
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string(PQerrorMessage(conn_.get())) + " in: " + sql);
        if (PQntuples(r.get()) == 0)
            return "<no row>";
        return PQgetisnull(r.get(), 0, 0) ? "NULL" : PQgetvalue(r.get(), 0, 0);
    }

    // `value` as an SQL string literal.
    std::string literal(const std::string& value) {
        char* quoted = PQescapeLiteral(conn_.get(), value.data(), value.size());
        std::string out = quoted ? quoted : "NULL";
        PQfreemem(quoted);
        return out;
    }

    PGconn* get() const { return conn_.get(); }

private:
    struct Finish {
        void operator()(PGconn* c) const { PQfinish(c); }
    };
    struct Clear {
        void operator()(PGresult* r) const { PQclear(r); }
    };
    using Result = std::unique_ptr<PGresult, Clear>;
    std::unique_ptr<PGconn, Finish> conn_;
};

// The server's connection string, or null when these tests do not run through with_server.sh.
inline const char* serverConninfo() {
    return std::getenv("TF_PG_CONNINFO");
}
inline constexpr const char* kNoServer =
    "no server: these tests run through tests/pg/with_server.sh";

// The running test's own schema: its name as a plain identifier ("/" of a parameterised test's
// name made "_"), cut to the server's 63 bytes so that every mention names the same schema.
inline std::string schemaOfCurrentTest() {
    std::string schema =
        std::string("t_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : schema)
        c = std::isalnum(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : '_';
    return schema.substr(0, 63);
}

// `base` with `schema` first on the search path, in UTC.
inline std::string schemaConninfo(const std::string& base, const std::string& schema,
                                  const std::string& extra = "") {
    return base + " options='-csearch_path=" + schema + " -ctimezone=UTC' " + extra;
}

// A client on `base` with `schema` dropped, made empty again and first on its search path.
inline std::unique_ptr<Client> freshSchema(const std::string& base, const std::string& schema) {
    auto admin = std::make_unique<Client>(base);
    admin->exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema);
    admin->exec("SET search_path = " + schema);
    return admin;
}

// Each test works in a fresh schema, which its connection strings put first on the search path.
class ServerTest : public testing::Test {
protected:
    void SetUp() override {
        const char* base = serverConninfo();
        if (!base)
            GTEST_SKIP() << kNoServer;
        base_ = base;
        schema_ = schemaOfCurrentTest();
        admin = freshSchema(base_, schema_);
    }

    // The server with this test's schema first on the search path, in UTC.
    std::string conninfo(const std::string& extra = "") const {
        return schemaConninfo(base_, schema_, extra);
    }
    std::string connectionString(const std::string& extra = "") const {
        return "Provider=PostgreSQL;Data Source=" + conninfo(extra);
    }

    // Ends the sessions of an application name, as a server restart would, and waits until
    // they are gone.
    void endSessions(const std::string& application) {
        const std::string which =
            " FROM pg_stat_activity WHERE application_name = '" + application + "'";
        admin->exec("SELECT pg_terminate_backend(pid)" + which);
        for (int i = 0; i < 250 && admin->text("SELECT count(*)" + which) != "0"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::unique_ptr<Client> admin;
    std::string base_;
    std::string schema_;
};

}  // namespace tf::pgtest
