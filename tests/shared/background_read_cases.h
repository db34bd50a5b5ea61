#pragma once
// A large result on every engine: the first rows at once, the rest read in the background, and
// what needs the whole result waiting for it. The cases are in background_read_cases.cpp; each
// test program instantiates them with its engines:
//     INSTANTIATE_TEST_SUITE_P(, ReadInBackground, testing::Values(kFileEngine), engineName);

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/datalink.h"
#include "support/engine_fixture.h"
#include "support/failure_recorder.h"
#include "support/ui_queue.h"

namespace tf::test {

// The row batches the controls heard of as arrived, in order.
class ArrivalLog : public TDataLink {
public:
    void dataEvent(DataEvent, const TField*) override {}
    void rowsChanged(RowsChange change, std::size_t first, std::size_t count) override {
        if (change == RowsChange::Arrived)
            arrived.emplace_back(first, count);
    }
    std::vector<std::pair<std::size_t, std::size_t>> arrived;
};

class ReadInBackground : public EngineTest {
protected:
    // 資料表1 with rows numbered 1 to `rows`: ab is "a<id>", cf "c<id>".
    void table(int rows);
    // 資料表1 made a view instead: ids x from 1 up to `last`, for ever when it is 0, with `ab`
    // an expression over x, and only the rows where `where` holds.
    void view(int last, const std::string& ab, const std::string& where = "");

    UiQueue ui;
    FailureRecorder failures;
};

}  // namespace tf::test
