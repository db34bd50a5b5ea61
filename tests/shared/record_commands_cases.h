#pragma once
// The dataset operations behind the two commands and the grid, as they hold on every engine.
// The cases are in record_commands_cases.cpp; each test program instantiates them with its
// engines:
//     INSTANTIATE_TEST_SUITE_P(, RecordCommands, testing::Values(kFileEngine), engineName);

#include <memory>
#include <string>

#include "data/ado_query.h"
#include "support/engine_fixture.h"
#include "support/failure_recorder.h"
#include "support/query_fixture.h"

namespace tf::test {

class RecordCommands : public EngineTest {
protected:
    // 資料表1 made anew with two rows (`extra` adds column definitions), and the window's query
    // opened on it.
    std::unique_ptr<TADOQuery> open(const std::string& extra = "") {
        engine().freshTable(extra);
        return query();
    }
    // Another window's query on what the engine holds now.
    std::unique_ptr<TADOQuery> query() {
        auto q = makeQuery(engine().connection());
        EXPECT_TRUE(failures.messages.empty()) << failures.messages.front();
        return q;
    }
    static void set(TADOQuery& q, const char* name, const char* text) {
        q.fieldByName(name).setValue(Variant(std::string(text)));
    }
    static std::string shown(TADOQuery& q, const char* name) {
        return q.fieldByName(name).displayText();
    }

    FailureRecorder failures;
};

}  // namespace tf::test
