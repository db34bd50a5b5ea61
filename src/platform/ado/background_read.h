#pragma once
// A result's rows, read on a thread of its own from the first row on: the first ones are
// handed over as soon as there are kFirstRows of them or their time is up, whatever a row
// costs, and the rest in batches that the owner takes into the snapshot while the person works
// (threading: handle_lease.h).
//
// Its state, as one value that only moveTo() changes, checking this table:
//
//   state     event                                          next      what happens
//   --------  ---------------------------------------------  --------  -------------------------
//   Made      start()                                        Reading   the thread starts
//   Reading   a batch is handed over                         Told      the owner is told
//   Told      the owner takes everything ready               Reading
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
// "The owner is told" means: the owner's `arrived`, once it has given one (tellArrivals);
// until then the news waits for it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/system/wake_signal.h"
#include "row_source.h"
#include "rowstore.h"
#include "snapshot_budget.h"

namespace tf::ado {

class BackgroundRead {
public:
    using Clock = std::chrono::steady_clock;

    // `source` has not been read yet. The rows after the first ones go to a spill file where
    // one can be made (spill_file.h), and to memory otherwise. `interrupt` stops the source's
    // statement without waiting for it; it may be called when none is running.
    BackgroundRead(std::unique_ptr<RowSource> source, std::size_t columns,
                   std::function<void()> interrupt);
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Starts the thread. Its first batch, in memory, ends at kFirstRows rows or at the first
    // row boundary after `firstBy`, whichever comes first; the rest is read once the owner
    // asks to hear of it (tellArrivals) or waits for it (finishInto).
    void start(Clock::time_point firstBy = Clock::now());
    bool started() const;
    // From now on `arrived` is called on the reading thread when rows are ready to take and
    // when the read ends, once until the next take; and at once, on this thread, when such
    // news is waiting already. It must only pass the news on.
    void tellArrivals(std::function<void()> arrived);
    // The source's isolated(): whether stores may go ahead of the read's end.
    bool isolated() const { return isolated_; }

    // Where a take put rows: `count` rows from slot `first` on. Rows between two spans (null
    // rows that make the snapshot's blocks whole) are no records.
    struct Span {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    struct Taken {
        std::size_t rows = 0;     // appended to the snapshot by this take
        std::vector<Span> spans;  // where, in order
        bool ended = false;       // the read is over and everything is taken
        // It ended at this budget with rows left.
        std::optional<SnapshotBudget> cut;
        std::exception_ptr failure;  // it ended with this failure of the engine
    };
    // On the owner's thread: appends every batch that is ready to `rows`.
    Taken takeInto(RowStore& rows);
    // On the owner's thread, into an empty `rows`: waits for the first batch until `until` at
    // most, and takes it alone, so that every row taken is a record; without one by then,
    // takes nothing.
    Taken takeFirstInto(RowStore& rows, Clock::time_point until);
    // Waits for the end of the read (starting it first if need be), then takes the rest. The
    // wait is an outside wait (outside_wait.h): on the window's thread the windows go on
    // meanwhile, and when the person gives it up this throws EAbort, takes nothing, and the
    // read goes on.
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
    bool readFirst(RowStore& batch, End& end);
    void hand(RowStore batch);
    static void appendBatch(RowStore& rows, RowStore batch, Taken& taken);

    std::unique_ptr<RowSource> source_;  // the reading thread's alone once it runs
    std::size_t columns_;
    std::function<void()> interrupt_;
    bool isolated_;
    Clock::time_point firstBy_;  // set before the thread starts, never after

    mutable std::mutex mutex_;
    // Told when a batch is handed over and when the state changes.
    std::condition_variable changed_;
    WakeSignal ended_;  // raised on the way to Ended
    // Guarded by mutex_:
    std::function<void()> arrived_;
    bool proceed_ = false;  // the owner asked for the rows after the first batch
    State state_ = State::Made;
    std::deque<RowStore> ready_;
    std::size_t handed_ = 0;  // rows handed over so far, for a wait's progress
    End end_;                 // set on the way to Ending

    std::thread thread_;
};

}  // namespace tf::ado
