#pragma once
// The rest of a result, read on a thread of its own while the person works with the first
// rows. The reader fills batches of its own and hands them over; the owner's thread takes them
// into the snapshot, so that the snapshot is only ever touched by that one thread. The engine's
// handle belongs to the reader until the read has ended: whoever needs it waits for the end.
//
//   state      event                            next
//   ---------  -------------------------------  -----------------------------------------
//   made       start                            reading
//   reading    a batch is ready                 reading (the owner is told, once per take)
//   reading    the rows end, the memory budget  ended (the owner is told)
//              is reached, or the engine fails
//   any        destroyed                        the statement is interrupted, the thread joined

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "row_source.h"
#include "rowstore.h"

namespace tf::ado {

class BackgroundRead {
public:
    // `source` has rows left; `heldBytes` is what the snapshot holds already, counted against
    // the memory budget. `interrupt` stops the engine's statement from another thread; it may
    // be called when none is running.
    BackgroundRead(std::unique_ptr<RowSource> source, std::size_t columns, std::size_t heldBytes,
                   std::function<void()> interrupt);
    // Closing never waits for a result's end: the statement is interrupted, then the thread
    // joined.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Starts the thread. `arrived` is called on it when rows are ready to take and when the
    // read ends, once until the next take; it must only pass the news on.
    void start(std::function<void()> arrived);
    bool started() const { return thread_.joinable(); }

    struct Taken {
        std::size_t rows = 0;        // appended to the snapshot by this take
        bool ended = false;          // the read is over and everything is taken
        bool cut = false;            // it ended at the memory budget with rows left
        std::exception_ptr failure;  // it ended with this failure of the engine
    };
    // On the owner's thread: appends every batch that is ready to `rows`.
    Taken takeInto(RowStore& rows);
    // Waits for the end of the read (starting it first if need be), then takes the rest.
    Taken finishInto(RowStore& rows);

private:
    void run() noexcept;
    void hand(RowStore batch);
    void tell();

    std::unique_ptr<RowSource> source_;  // the reader's alone while it runs
    std::size_t columns_;
    std::size_t heldBytes_;
    std::function<void()> interrupt_;
    std::function<void()> arrived_;  // set before the thread starts, never after

    mutable std::mutex mutex_;
    std::condition_variable endedCondition_;
    // Guarded by mutex_:
    std::deque<RowStore> ready_;
    bool told_ = false;      // the owner was told and has not taken since
    bool ended_ = false;     // nothing more to take after what is ready
    bool finished_ = false;  // and the thread has told the owner so: it does nothing more
    bool cut_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;

    std::thread thread_;
};

}  // namespace tf::ado
