// The keeper of an engine handle: one lease out at a time, handed on in the order asked for,
// and what one holder wrote seen by the next. Built under ThreadSanitizer too.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/handle_lease.h"
#include "support/hang_guard.h"

namespace tf::ado {
namespace {

using Keeper = HandleKeeper<std::string>;

// Waits, without a clock, until `done` holds.
template <typename Done>
void spinUntil(Done done) {
    while (!done())
        std::this_thread::yield();
}

// As the background read does it: the lease is taken on one thread, moved to a reader that
// writes through it and gives it back when it ends. A second taker meanwhile gets nothing
// until then, and then sees what the reader wrote (ThreadSanitizer checks that the hand-over
// orders the two).
TEST(HandleLease, ALeaseExcludesEveryOtherTakerUntilItIsGivenBack) {
    auto keeper = Keeper::make(std::make_unique<std::string>("opened"));
    Keeper::Lease opening = keeper->take();
    *opening += " analysed";

    std::mutex mutex;
    std::condition_variable changed;
    bool go = false;
    std::thread reader([&, lease = std::move(opening)]() mutable {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return go; });
        *lease += " read";
        lease.giveBack();
    });
    EXPECT_FALSE(opening);  // moved: it holds nothing, and gives nothing back

    std::atomic<bool> got = false;
    std::string seen;
    std::thread writer([&] {
        const Keeper::Lease lease = keeper->take();
        got = true;
        seen = *lease;
    });
    spinUntil([&] { return keeper->wanted() || got; });
    EXPECT_FALSE(got) << "a second taker got the handle while the reader held it";

    {
        const std::lock_guard lock(mutex);
        go = true;
    }
    changed.notify_all();
    reader.join();
    writer.join();
    EXPECT_TRUE(got);
    EXPECT_EQ(seen, "opened analysed read");
    EXPECT_FALSE(keeper->wanted());
}

// A holder that gives its lease back and asks again at once comes after whoever was waiting:
// what lets a read in short ranges make way for a store.
TEST(HandleLease, TakersAreServedInTheOrderTheyAsked) {
    auto keeper = Keeper::make(std::make_unique<std::string>());
    Keeper::Lease first = keeper->take();
    std::thread waiting([&] { *keeper->take() += "waiting "; });
    spinUntil([&] { return keeper->wanted(); });
    first.giveBack();
    *keeper->take() += "again ";
    waiting.join();
    EXPECT_EQ(*keeper->take(), "waiting again ");
}

// The interrupt needs no lease: it is how a read that holds one for ever is stopped.
TEST(HandleLease, TheInterruptReachesAHolderWithoutALease) {
    auto keeper = Keeper::make(std::make_unique<std::string>());
    keeper->interrupt();  // nobody said how yet: nothing happens

    std::mutex mutex;
    std::condition_variable changed;
    bool interrupted = false;
    bool holding = false;
    std::thread reader([&, lease = keeper->take()] {
        lease.setInterrupt([&] {
            {
                const std::lock_guard lock(mutex);
                interrupted = true;
            }
            changed.notify_all();
        });
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return interrupted; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
    }
    {
        const test::HangGuard guard("an interrupt while another thread holds the lease");
        keeper->interrupt();
    }
    reader.join();
    EXPECT_TRUE(interrupted);
}

}  // namespace
}  // namespace tf::ado
