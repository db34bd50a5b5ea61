// The reading thread's contract, with a source of our own that shows what a real engine does
// only now and then: arrivals told once per take, a take between two batches, a batch boundary
// that never splits a block, an interrupt that comes before the statement notices it, and rows
// so slow that the first ones cannot wait for them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ado/background_read.h"
#include "platform/ado/row_source.h"
#include "platform/system/exception.h"
#include "platform/system/outside_wait.h"
#include "support/hang_guard.h"

namespace tf::ado {
namespace {

// Integers 0, 1, 2 ... up to `rows`; from `stallAt` on, a read waits for `interruptsNeeded`
// interrupts and then fails as an interrupted statement does. At row `holdAt` it waits, once,
// until the test releases it.
class Counting final : public RowSource {
public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        int interrupts = 0;
        std::size_t holdAt = static_cast<std::size_t>(-1);
        bool holding = false;
        bool released = false;
        bool stalled = false;
        std::chrono::milliseconds perRow{0};  // what each row costs
    };

    Counting(std::size_t rows, std::size_t stallAt, int interruptsNeeded,
             std::shared_ptr<Shared> shared)
        : rows_(rows), stallAt_(stallAt), needed_(interruptsNeeded), shared_(std::move(shared)) {}

    bool readBatch(RowStore& rows, std::size_t maxRows) override {
        for (std::size_t n = 0; n < maxRows; ++n) {
            if (next_ == stallAt_) {
                std::unique_lock lock(shared_->mutex);
                shared_->stalled = true;
                shared_->changed.notify_all();
                shared_->changed.wait(lock, [&] { return shared_->interrupts >= needed_; });
                throw EOleException("interrupted", 0);
            }
            if (next_ == shared_->holdAt && !shared_->holding) {
                std::unique_lock lock(shared_->mutex);
                shared_->holding = true;
                shared_->changed.notify_all();
                shared_->changed.wait(lock, [&] { return shared_->released; });
            }
            if (next_ == rows_)
                return false;
            if (shared_->perRow.count())
                std::this_thread::sleep_for(shared_->perRow);
            rows.set(rows.appendRow(), 0,
                     DbValue::ofInteger(static_cast<std::int64_t>(next_++)).view());
        }
        return true;
    }
    bool rowsLeft() override { return next_ < rows_; }

private:
    std::size_t rows_;
    std::size_t stallAt_;
    int needed_;
    std::shared_ptr<Shared> shared_;
    std::size_t next_ = 0;
};

constexpr std::size_t kNever = static_cast<std::size_t>(-1);

std::unique_ptr<BackgroundRead> afterFirstRows(std::unique_ptr<Counting> source, RowStore& rows,
                                               const std::shared_ptr<Counting::Shared>& shared) {
    return readFirstRows(std::move(source), rows, [shared] {
        {
            const std::lock_guard lock(shared->mutex);
            ++shared->interrupts;
        }
        shared->changed.notify_all();
    });
}

TEST(BackgroundRead, TheRestJoinsInOrderAndTheOwnerIsToldOncePerTake) {
    for (const std::size_t total : {10ul, kFirstRows, kFirstRows + 1, 3 * kFirstRows, 200'000ul}) {
        SCOPED_TRACE(total);
        auto shared = std::make_shared<Counting::Shared>();
        RowStore rows(1);
        auto rest =
            afterFirstRows(std::make_unique<Counting>(total, kNever, 0, shared), rows, shared);
        ASSERT_LE(rows.rowCount(), std::min(total, kFirstRows));
        if (!rest) {
            // The first rows found the end: nothing is left to read.
            EXPECT_EQ(rows.rowCount(), total);
            continue;
        }
        EXPECT_NE(total, 10u) << "ten rows come with the first ones";
        std::atomic<int> told = 0;
        // Told on the reading thread, or at once on this one when the news was waiting.
        std::atomic<bool> toldRightly = true;
        std::atomic<bool> asking = true;
        const auto owner = std::this_thread::get_id();
        rest->tellArrivals([&] {
            ++told;
            toldRightly = toldRightly && (asking || std::this_thread::get_id() != owner);
        });
        asking = false;
        // Nobody takes meanwhile: however many batches come, the owner hears of them once.
        const std::size_t before = rows.rowCount();
        const BackgroundRead::Taken taken = rest->finishInto(rows);
        EXPECT_TRUE(taken.ended);
        EXPECT_FALSE(taken.cut);
        EXPECT_EQ(taken.failure, nullptr);
        EXPECT_EQ(taken.rows, total - before);
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(toldRightly);
        // Every row once, in order: the first ones, then where the take put the rest (null
        // rows that fill a block may come between, after a batch cut short by time).
        std::int64_t next = 0;
        for (std::size_t slot = 0; slot < before; ++slot)
            ASSERT_EQ(rows.get(slot, 0).integer, next++) << "slot " << slot;
        for (const BackgroundRead::Span& span : taken.spans)
            for (std::size_t slot = span.first; slot < span.first + span.count; ++slot)
                if (rows.get(slot, 0).integer != next++)
                    FAIL() << "slot " << slot << " holds " << rows.get(slot, 0).integer;
        EXPECT_EQ(next, static_cast<std::int64_t>(total));
        // A take after the end finds nothing more.
        EXPECT_EQ(rest->takeInto(rows).rows, 0u);
    }
}

// The wait for the end of the read is an outside wait, as a wait for a server is: on the
// window's thread the windows go on meanwhile (its waiter turns the event loop), and a wait
// given up takes nothing and leaves the read going, to be waited for again.
TEST(BackgroundRead, TheWaitForTheEndCanBeGivenUpAndTheReadGoesOn) {
    auto shared = std::make_shared<Counting::Shared>();
    shared->holdAt = kFirstRows + 10;  // the read holds there until released
    RowStore rows(1);
    auto rest =
        afterFirstRows(std::make_unique<Counting>(3 * kFirstRows, kNever, 0, shared), rows, shared);
    ASSERT_TRUE(rest);
    const std::size_t first = rows.rowCount();
    struct Waiter {
        ~Waiter() { setOutsideWaiter(nullptr); }
    } restore;
    int waits = 0;
    setOutsideWaiter([&](const DescriptorWait& what, std::chrono::milliseconds) {
        ++waits;
        EXPECT_TRUE(what.read);
        EXPECT_GE(what.descriptor, 0);
        return WaitEnd::GivenUp;
    });
    EXPECT_THROW(rest->finishInto(rows), EAbort);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(rows.rowCount(), first);

    setOutsideWaiter([&](const DescriptorWait& what, std::chrono::milliseconds timeout) {
        ++waits;
        {
            const std::lock_guard lock(shared->mutex);
            shared->released = true;
        }
        shared->changed.notify_all();
        return pollDescriptor(what, timeout);
    });
    const test::HangGuard guard("the wait for the end of the read");
    const BackgroundRead::Taken taken = rest->finishInto(rows);
    EXPECT_TRUE(taken.ended);
    EXPECT_GE(waits, 2);
    std::size_t records = first;
    for (const BackgroundRead::Span& span : taken.spans)
        records += span.count;
    EXPECT_EQ(records, 3 * kFirstRows);
}

// After a take, the owner hears of the next rows again: of the next batch, or of the end. The
// source holds well after several batches, so that the take comes between two of them.
TEST(BackgroundRead, AfterATakeTheNextRowsAreToldAgain) {
    for (const std::size_t after : {0ul, 70'000ul}) {
        SCOPED_TRACE(after);  // rows after the hold: none (the end is told), or a batch's worth
        auto shared = std::make_shared<Counting::Shared>();
        shared->holdAt = kFirstRows + 300'000;
        const std::size_t total = shared->holdAt + after;
        RowStore rows(1);
        auto rest =
            afterFirstRows(std::make_unique<Counting>(total, kNever, 0, shared), rows, shared);
        ASSERT_NE(rest, nullptr);
        const std::size_t firstRows = rows.rowCount();
        std::atomic<int> told = 0;
        rest->tellArrivals([&] { ++told; });
        {
            // Every batch before the hold has been handed over, and told of, by now.
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->holding; });
        }
        EXPECT_EQ(told, 1);
        const BackgroundRead::Taken first = rest->takeInto(rows);
        EXPECT_GT(first.rows, 0u);
        EXPECT_FALSE(first.ended);
        {
            const std::lock_guard lock(shared->mutex);
            shared->released = true;
        }
        shared->changed.notify_all();
        const BackgroundRead::Taken last = rest->finishInto(rows);
        EXPECT_TRUE(last.ended);
        EXPECT_EQ(told, 2);
        // A take between batches may leave a block part-filled; the spans say where rows are.
        ASSERT_EQ(firstRows + first.rows + last.rows, total);
        std::int64_t expected = static_cast<std::int64_t>(firstRows);
        for (const BackgroundRead::Taken* taken : {&first, &last})
            for (const BackgroundRead::Span& span : taken->spans)
                for (std::size_t slot = span.first; slot < span.first + span.count; ++slot)
                    ASSERT_EQ(rows.get(slot, 0).integer, expected++) << "slot " << slot;
    }
}

// Closing interrupts until the statement notices: an interrupt that comes before the engine
// runs the statement does nothing, and the next one must follow.
TEST(BackgroundRead, ClosingInterruptsUntilTheStatementStops) {
    for (const int needed : {1, 3}) {
        SCOPED_TRACE(needed);
        auto shared = std::make_shared<Counting::Shared>();
        RowStore rows(1);
        auto rest = afterFirstRows(
            std::make_unique<Counting>(kNever, kFirstRows + 10, needed, shared), rows, shared);
        ASSERT_NE(rest, nullptr);
        rest->tellArrivals(nullptr);
        {
            // Closed while the statement runs: it stops at the interrupt it notices.
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->stalled; });
        }
        {
            const test::HangGuard guard("closing a stalled read");
            rest.reset();
        }
        EXPECT_GE(shared->interrupts, needed);
    }
}

// A failure ends the read; the rows before it are whole and stay, and the failure is handed
// over with them.
TEST(BackgroundRead, AFailureEndsTheReadAndKeepsTheRowsBeforeIt) {
    auto shared = std::make_shared<Counting::Shared>();
    RowStore rows(1);
    const std::size_t stall = 5 * kFirstRows + 7;
    auto rest = afterFirstRows(std::make_unique<Counting>(kNever, stall, 0, shared), rows, shared);
    ASSERT_NE(rest, nullptr);
    const BackgroundRead::Taken taken = rest->finishInto(rows);
    EXPECT_TRUE(taken.ended);
    ASSERT_NE(taken.failure, nullptr);
    EXPECT_EQ(rows.rowCount(), stall);
    EXPECT_EQ(rows.get(stall - 1, 0).integer, static_cast<std::int64_t>(stall - 1));
}

// Rows that cost any time do not hold the opening up: the first rows come back without the
// ones still being read, however long those take (here: until the test lets them), and the rest
// joins in order after them. Rows that come slowly but steadily arrive while the source is
// still held; those before a row that never ends cannot, as the engine hands over whole rows
// only.
TEST(BackgroundRead, TheFirstRowsDoNotWaitForSlowRows) {
    struct Case {
        const char* what;
        std::chrono::milliseconds perRow;
        std::size_t holdAt;
        bool arriveWhileHeld;
    };
    const Case cases[] = {
        // At 5 ms a row, at most 30 rows come within the first rows' time.
        {"slow rows", std::chrono::milliseconds(5), 45, true},
        {"a row that never ends", std::chrono::milliseconds(0), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t total = 60;
        auto shared = std::make_shared<Counting::Shared>();
        shared->perRow = c.perRow;
        shared->holdAt = c.holdAt;
        RowStore rows(1);
        std::unique_ptr<BackgroundRead> rest;
        {
            const test::HangGuard guard("the first rows waiting for a held row");
            rest =
                afterFirstRows(std::make_unique<Counting>(total, kNever, 0, shared), rows, shared);
        }
        ASSERT_NE(rest, nullptr);
        EXPECT_LT(rows.rowCount(), c.holdAt);
        std::mutex mutex;
        std::condition_variable toldCondition;
        bool told = false;
        rest->tellArrivals([&] {
            {
                const std::lock_guard lock(mutex);
                told = true;
            }
            toldCondition.notify_all();
        });
        if (c.arriveWhileHeld && rows.rowCount() == 0) {
            // The opening gave up before the first row: the rows arrive while the source is
            // held.
            const test::HangGuard guard("the rows before a held row");
            std::unique_lock lock(mutex);
            toldCondition.wait(lock, [&] { return told; });
            lock.unlock();
            EXPECT_FALSE(rest->takeInto(rows).ended);
        }
        if (c.arriveWhileHeld) {
            ASSERT_GT(rows.rowCount(), 0u);
            ASSERT_LT(rows.rowCount(), c.holdAt);
        }
        {
            const std::lock_guard lock(shared->mutex);
            shared->released = true;
        }
        shared->changed.notify_all();
        const BackgroundRead::Taken last = rest->finishInto(rows);
        EXPECT_TRUE(last.ended);
        ASSERT_EQ(rows.rowCount(), total);
        for (std::size_t r = 0; r < total; ++r)
            EXPECT_EQ(rows.get(r, 0).integer, static_cast<std::int64_t>(r)) << "row " << r;
    }
}

}  // namespace
}  // namespace tf::ado
