#include "background_read.h"

#include <sys/mman.h>

#include <cassert>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "snapshot_budget.h"

namespace tf::ado {
namespace {
// Rows read between two looks at the budget and at a request to stop: whole blocks, so that
// every batch but the last fills whole blocks.
constexpr std::size_t kStepRows = 4 * RowStore::rowsPerBlock();
// A batch is handed over at this many rows, or sooner when the engine is slow: often enough
// for the scroll bar to grow smoothly, rarely enough that taking costs the window nothing.
constexpr std::size_t kBatchRows = 64 * RowStore::rowsPerBlock();
constexpr auto kBatchTime = std::chrono::milliseconds(50);
// Batches start with a large region: it takes huge pages, and what is left unused is given
// back when the batch is handed over.
constexpr std::size_t kBatchRegion = 2 * 1024 * 1024;
// How often closing repeats its interrupt while the statement has not noticed it yet (an
// interrupt that came between two statements is lost).
constexpr auto kInterruptAgain = std::chrono::milliseconds(20);
// Regions for the reader's batches, mapped and faulted in by a thread of its own a few ahead:
// the system's zeroing of fresh memory, a good part of holding a large result, then runs beside
// the reading instead of in its way. The reader never waits for it; without one ready it maps
// its own.
class Prefaulter {
public:
    Prefaulter() : thread_([this] { run(); }) {}
    ~Prefaulter() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wanted_.notify_all();
        thread_.join();
        for (const RowStore::Mapping& m : ready_)
            ::munmap(m.base, m.size);
    }
    Prefaulter(const Prefaulter&) = delete;
    Prefaulter& operator=(const Prefaulter&) = delete;

    RowStore::Mapping take(std::size_t size) {
        if (size != kBatchRegion)
            return {};
        RowStore::Mapping m;
        {
            const std::lock_guard lock(mutex_);
            if (ready_.empty())
                return {};
            m = ready_.front();
            ready_.pop_front();
        }
        wanted_.notify_all();
        return m;
    }

private:
    static constexpr std::size_t kAhead = 4;

    void run() noexcept {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (ready_.size() >= kAhead) {
                wanted_.wait(lock);
                continue;
            }
            lock.unlock();
            RowStore::Mapping m;
            try {
                m = RowStore::mapRegion(kBatchRegion);
            } catch (const std::bad_alloc&) {
                return;  // the reader maps its own, and fails there if it must
            }
            for (std::size_t at = 0; at < m.size; at += kPage)
                static_cast<volatile char*>(m.base)[at] = 0;
            lock.lock();
            ready_.push_back(m);
        }
    }

    static constexpr std::size_t kPage = 4096;
    std::mutex mutex_;
    std::condition_variable wanted_;
    std::deque<RowStore::Mapping> ready_;
    bool stopping_ = false;
    std::thread thread_;
};
}  // namespace

BackgroundRead::BackgroundRead(std::unique_ptr<RowSource> source, std::size_t columns,
                               std::size_t heldBytes, std::function<void()> interrupt)
    : source_(std::move(source)),
      columns_(columns),
      heldBytes_(heldBytes),
      interrupt_(std::move(interrupt)) {
    assert(source_);
}

BackgroundRead::~BackgroundRead() {
    if (!thread_.joinable())
        return;  // never started: the source ends here, on the only thread that used it
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        while (!finished_) {
            lock.unlock();
            if (interrupt_)
                interrupt_();
            lock.lock();
            endedCondition_.wait_for(lock, kInterruptAgain, [this] { return finished_; });
        }
    }
    thread_.join();
}

void BackgroundRead::start(std::function<void()> arrived) {
    assert(!thread_.joinable());
    arrived_ = std::move(arrived);
    thread_ = std::thread([this] { run(); });
}

void BackgroundRead::run() noexcept {
    const std::size_t budget = snapshotBudget();
    std::size_t held = heldBytes_;
    bool more = true;
    bool cut = false;
    std::exception_ptr failure;
    std::optional<Prefaulter> prefaulter;
    try {
        prefaulter.emplace();
    } catch (const std::system_error&) {
        // No thread for it: the reader faults its memory in itself.
    }
    while (more) {
        RowStore batch(columns_, kBatchRegion);
        if (prefaulter)
            batch.setRegionSupplier([&](std::size_t size) { return prefaulter->take(size); });
        const auto begun = std::chrono::steady_clock::now();
        try {
            while (more && batch.rowCount() < kBatchRows) {
                more = source_->readBatch(batch, kStepRows);
                if (more && held + batch.bytesHeld() > budget) {
                    cut = source_->rowsLeft();
                    more = false;
                }
                if (std::chrono::steady_clock::now() - begun >= kBatchTime)
                    break;
            }
        } catch (...) {
            // The rows read before the failure are whole: they are handed over, the last ones.
            failure = std::current_exception();
            more = false;
        }
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                break;
        }
        batch.trimUnused();
        held += batch.bytesHeld();
        hand(std::move(batch));
    }
    prefaulter.reset();
    // The statement ends on the thread that ran it, before anyone else may use the handle.
    source_.reset();
    bool tellEnd = false;
    {
        const std::lock_guard lock(mutex_);
        ended_ = true;
        cut_ = cut;
        failure_ = failure;
        tellEnd = !told_ && !stopping_;
        told_ = true;
    }
    if (tellEnd && arrived_)
        arrived_();
    // Only now may the owner stop waiting: the thread does nothing more.
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
    }
    endedCondition_.notify_all();
}

void BackgroundRead::hand(RowStore batch) {
    if (batch.rowCount() == 0)
        return;
    {
        const std::lock_guard lock(mutex_);
        ready_.push_back(std::move(batch));
    }
    tell();
}

void BackgroundRead::tell() {
    {
        const std::lock_guard lock(mutex_);
        if (told_ || stopping_)
            return;
        told_ = true;
    }
    if (arrived_)
        arrived_();
}

BackgroundRead::Taken BackgroundRead::takeInto(RowStore& rows) {
    std::deque<RowStore> batches;
    Taken taken;
    {
        const std::lock_guard lock(mutex_);
        batches.swap(ready_);
        told_ = false;
        taken.ended = ended_;
        taken.cut = cut_;
        taken.failure = failure_;
    }
    for (RowStore& batch : batches) {
        taken.rows += batch.rowCount();
        rows.append(std::move(batch));
    }
    return taken;
}

BackgroundRead::Taken BackgroundRead::finishInto(RowStore& rows) {
    if (!thread_.joinable())
        start(nullptr);
    {
        std::unique_lock lock(mutex_);
        endedCondition_.wait(lock, [this] { return finished_; });
    }
    return takeInto(rows);
}

}  // namespace tf::ado
