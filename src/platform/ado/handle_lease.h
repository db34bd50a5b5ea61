#pragma once
// The engine handle of a connection, kept so that one user at a time reaches it; and, here in
// one place, the threading rules of the data-access layer.
//
// Who runs where
// - The window's thread makes the connection and opens, takes, stores and deletes. A recordset
//   and its snapshot are touched by that thread alone.
// - A result is read on a reading thread of its own (background_read.h), from its first row
//   on, into batches of its own; a thread beside it only maps memory ahead of it. Neither
//   touches the snapshot. The opening waits for the first batch a bounded time and takes it;
//   after that, when rows are ready and when the read ends, the reading thread calls the
//   owner's `arrived`, once per take, and that only posts a take to the window's thread
//   (postToUiThread, platform/system/ui_thread.h; see how TCustomADODataSet in
//   data/ado_dataset.cpp does it). The take itself runs on the window's thread. So the
//   window's thread never runs a statement's rows, whose cost the file decides.
//
// The handle
// - A connection's engine handle (a sqlite3*, a PostgreSQL Session) belongs to a HandleKeeper
//   and is reached only through a Lease. While one lease is out, every other taker waits for
//   it, in the order they asked.
// - The reader's row source holds a lease for its whole life: taken on the opening thread for
//   the statement's analysis, moved with the source to the reading thread, and returned when
//   the source is destroyed there (or on the opening thread if the read never started). A source
//   that reads a table in short ranges holds one for each range only, and gives it back in between.
//   A server's cursor reads on a connection of its own, with a keeper of its own: the connection's
//   writer never waits for it. A writer takes one for each transaction (begin to commit or
//   rollback) and for a re-read outside one; so whatever needs the handle waits for the read's
//   end, or for the range under way.
// - The hand-over (a mutex and a condition variable) orders all one holder did before all the
//   next one does. That is the only synchronisation the handle needs, which is why SQLite
//   opens it without its own mutex (SQLITE_OPEN_NOMUTEX).
// - The one thing done without a lease is the interrupt (sqlite3_interrupt, PQcancel), which
//   the engines document as safe from another thread while the handle is in use: closing
//   stops a running read with it instead of waiting for the lease, which could be for ever.
// - A holder that can pause, such as a read in short ranges, may give its lease back when
//   wanted() says someone waits, and take it again: it then comes after them.
//
// Waits
// - The window's thread waits for the read's end (Recordset::readToEnd) before a move past the
//   rows held, and before a store or a delete unless the read goes in ranges
//   (Recordset::storesWaitForRead), so that the snapshot takes the read's rows first; the lease
//   is then free. The dataset shows such waits as busy (BusyWait,
//   platform/system/busy_wait.h), as it does a store waiting for a lock or a slow server.
// - A file connection whose read holds its lease from first row to last (any statement but a
//   plain read of a whole table) reads one result at a time: opening another on it waits for
//   the read under way, and for ever if nobody asked for that read's rest (its reading thread
//   waits for that after the first rows, lease in hand).
// - Closing never waits for a read's end: it interrupts the statement, again and again until
//   the statement stops, and then joins the reading thread.
// - The reading thread never waits for the window's thread: it posts.

#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tf::ado {

template <typename Handle, typename Deleter = std::default_delete<Handle>>
class HandleKeeper : public std::enable_shared_from_this<HandleKeeper<Handle, Deleter>> {
    struct Made {};

public:
    using Owned = std::unique_ptr<Handle, Deleter>;

    // Access to the handle for as long as it lives; move-only. An empty one (made by default,
    // moved from or given back) holds nothing.
    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept : keeper_(std::move(other.keeper_)) {}
        Lease& operator=(Lease&& other) noexcept {
            if (this != &other) {
                giveBack();
                keeper_ = std::move(other.keeper_);
            }
            return *this;
        }
        ~Lease() { giveBack(); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        explicit operator bool() const { return keeper_ != nullptr; }
        Handle* get() const {
            assert(keeper_);
            return keeper_->handle_.get();
        }
        Handle* operator->() const { return get(); }
        Handle& operator*() const { return *get(); }

        // Lets the next taker in; nothing happens when this one holds nothing.
        void giveBack() noexcept {
            if (keeper_)
                std::exchange(keeper_, nullptr)->giveBack();
        }

        // What the keeper's interrupt() calls from now on. Making it needs the handle (a
        // cancel request is made from the connection it cancels), hence the lease. It must not
        // hold the keeper: the two would keep each other alive.
        void setInterrupt(std::function<void()> interrupt) const {
            assert(keeper_);
            const std::lock_guard lock(keeper_->mutex_);
            keeper_->interrupt_ = std::move(interrupt);
        }

    private:
        friend class HandleKeeper;
        explicit Lease(std::shared_ptr<HandleKeeper> keeper) : keeper_(std::move(keeper)) {}

        std::shared_ptr<HandleKeeper> keeper_;  // the handle lives as long as a lease on it
    };

    static std::shared_ptr<HandleKeeper> make(Owned handle) {
        assert(handle);
        return std::make_shared<HandleKeeper>(Made{}, std::move(handle));
    }
    HandleKeeper(Made, Owned handle) : handle_(std::move(handle)) {}
    ~HandleKeeper() { assert(serving_ == next_); }  // every lease holds the keeper alive
    HandleKeeper(const HandleKeeper&) = delete;
    HandleKeeper& operator=(const HandleKeeper&) = delete;

    // Waits until every lease asked for earlier has been given back, then hands one out. A
    // thread that holds a lease and asks for another waits for ever.
    Lease take() {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = next_++;
        turn_.wait(lock, [&] { return serving_ == ticket; });
        return Lease(this->shared_from_this());
    }

    // Whether someone waits for the lease that is out.
    bool wanted() const {
        const std::lock_guard lock(mutex_);
        return next_ - serving_ > 1;
    }

    // Stops what the handle is running, from any thread and without a lease: the engines allow
    // exactly this while another thread uses the handle, and a closing window cannot wait for
    // the lease of a read that may never end. Does nothing when nothing runs, or when no
    // holder has said how.
    void interrupt() const {
        std::function<void()> interrupt;
        {
            const std::lock_guard lock(mutex_);
            interrupt = interrupt_;
        }
        if (interrupt)
            interrupt();
    }

private:
    void giveBack() noexcept {
        {
            const std::lock_guard lock(mutex_);
            assert(serving_ < next_);
            ++serving_;
        }
        turn_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable turn_;
    // Guarded by mutex_: takers draw numbers in the order they ask; the one numbered serving_
    // holds the lease, the ones after it wait.
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
    std::function<void()> interrupt_;
    Owned handle_;
};

}  // namespace tf::ado
