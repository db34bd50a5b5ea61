#pragma once
// The rest of a result, read on a thread of its own while the person works with the first
// rows, into batches that the owner takes into the snapshot (threading: handle_lease.h).
//
// Its state, as one value that only moveTo() changes, checking this table:
//
//   state     event                                          next      what happens
//   --------  ---------------------------------------------  --------  -------------------------
//   Made      start()                                        Reading   the thread starts
//   Reading   a batch is handed over                         Told      the owner is told
//   Told      the owner takes                                Reading
//   Reading   the rows end, the memory budget is reached,    Ending    the thread tells the owner
//             or the engine fails
//   Told      the same                                       Ending    (it was told already)
//   Ending    the thread has told the owner                  Ended     the owner may stop waiting
//   Reading   closing                                        Stopping  the statement is
//   Told      closing                                        Stopping  interrupted until it stops
//   Stopping  the thread has ended its statement             Ended     nobody is told
//
// Anything else is a fault. A batch handed over while Told, a take while Reading, Ending or
// Ended, and a take or closing while Made change nothing. How the read ended (cut at the
// budget, a failure) is set on the way to Ending and read from then on. Closing in Made ends
// the source where it is; closing in Ending waits for Ended; either way the thread is joined.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "row_source.h"
#include "rowstore.h"
#include "snapshot_budget.h"

namespace tf::ado {

class BackgroundRead {
public:
    // `source` has rows left; `heldBytes` is what the snapshot holds already, counted against
    // the budget. The rows read here go to a spill file where one can be made (spill_file.h),
    // and to memory otherwise. `interrupt` stops the source's statement without waiting for it; it
    // may be called when none is running.
    BackgroundRead(std::unique_ptr<RowSource> source, std::size_t columns, std::size_t heldBytes,
                   std::function<void()> interrupt);
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Starts the thread. `arrived` is called on it when rows are ready to take and when the
    // read ends, once until the next take; it must only pass the news on.
    void start(std::function<void()> arrived);
    bool started() const;
    // The source's isolated(): whether stores may go ahead of the read's end.
    bool isolated() const { return isolated_; }

    struct Taken {
        std::size_t rows = 0;  // appended to the snapshot by this take
        bool ended = false;    // the read is over and everything is taken
        // It ended at this budget with rows left.
        std::optional<SnapshotBudget> cut;
        std::exception_ptr failure;  // it ended with this failure of the engine
    };
    // On the owner's thread: appends every batch that is ready to `rows`.
    Taken takeInto(RowStore& rows);
    // Waits for the end of the read (starting it first if need be), then takes the rest.
    Taken finishInto(RowStore& rows);

private:
    enum class State { Made, Reading, Told, Ending, Stopping, Ended };
    struct End {
        std::optional<SnapshotBudget> cut;
        std::exception_ptr failure;
    };

    static bool allowed(State from, State to);
    void moveTo(State next);  // with mutex_ held
    void run() noexcept;
    void hand(RowStore batch);

    std::unique_ptr<RowSource> source_;  // the reading thread's alone once it runs
    std::size_t columns_;
    std::size_t heldBytes_;
    std::function<void()> interrupt_;
    bool isolated_;
    std::function<void()> arrived_;  // set before the thread starts, never after

    mutable std::mutex mutex_;
    std::condition_variable endedCondition_;
    // Guarded by mutex_:
    State state_ = State::Made;
    std::deque<RowStore> ready_;
    End end_;  // set on the way to Ending

    std::thread thread_;
};

}  // namespace tf::ado
