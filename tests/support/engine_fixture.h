#pragma once
// The database engine under a test of the dataset, for tests that hold on every engine: a
// GoogleTest program instantiates them with the engines it has (the file in unit_tests, the
// server in pg_tests). What differs between engines (their SQL dialect where it must, the
// texts the engine itself writes) lives here, so that a case reads the same for all.

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tf::test {

// The table the window's query reads is 資料表1 wherever the engine keeps it.
class Engine {
public:
    virtual ~Engine() = default;

    // The connection string of the window's query.
    virtual std::string connection() const = 0;
    // A connection string to this engine that cannot be opened, and a piece of the failure it
    // shows (the whole text where the engine writes no varying details into it).
    virtual std::string unreachableConnection() const = 0;
    virtual std::string unreachableFailure() const = 0;

    // SQL run by another program, outside the code under test; a failure throws.
    virtual void exec(const std::string& sql) = 0;
    // The first column of the first row as text ("NULL" for null, "<no row>" for none).
    virtual std::string text(const std::string& sql) = 0;

    // Everything made before is gone; then 資料表1 holds (1, a1, c1) and (2, a2, c2) in columns
    // id (numbered by the engine, which numbers the next row 3), ab and cf (text of up to 50
    // characters), followed by `extraColumns` (definitions in SQL both engines read, each
    // starting with ", ").
    virtual void freshTable(const std::string& extraColumns = "") = 0;
    // A table `log` that gets a row for every row an UPDATE of 資料表1 changes.
    virtual void logUpdates() = 0;

    // Every row of 資料表1 as "id:ab:cf", in key order; "-" for null.
    virtual std::string rows() = 0;
    // Everything stored, as closely as a test can see it: equal before and after means that
    // nothing reached the engine in between.
    virtual std::string stored() = 0;

    // An integer expression over `x` that is 0 where `condition` is false and that the engine
    // fails with its own error, while the row is read, where it is true.
    virtual std::string failingWhere(const std::string& condition) const = 0;

    // The engine's refusal of a null in 資料表1's NOT NULL `column`, and of a value already in
    // its UNIQUE `column`.
    virtual std::string notNullRefusal(const std::string& column) const = 0;
    virtual std::string uniqueRefusal(const std::string& column) const = 0;
};

struct EngineKind {
    const char* name;  // the end of each test's name: "File", "Server"
    // The engine for the running test, made fresh; null when there is none here, with the
    // reason in `whyNot` (the test is then skipped).
    std::unique_ptr<Engine> (*make)(std::string& whyNot);
};

inline void PrintTo(const EngineKind& kind, std::ostream* out) {
    *out << kind.name;
}

inline std::string engineName(const testing::TestParamInfo<EngineKind>& info) {
    return info.param.name;
}

class EngineTest : public testing::TestWithParam<EngineKind> {
protected:
    void SetUp() override {
        std::string whyNot;
        engine_ = GetParam().make(whyNot);
        if (!engine_)
            GTEST_SKIP() << whyNot;
    }

    Engine& engine() { return *engine_; }

private:
    std::unique_ptr<Engine> engine_;
};

}  // namespace tf::test
