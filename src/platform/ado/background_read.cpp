#include "background_read.h"

#include <sys/mman.h>

#include <cassert>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "snapshot_budget.h"
#include "spill_file.h"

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
// the system's zeroing of fresh memory (or of fresh pages of the spill file), a good part of
// holding a large result, then runs beside the reading instead of in its way. The reader never
// waits for it; without one ready it maps its own.
class Prefaulter {
public:
    explicit Prefaulter(SpillFile* spill) : spill_(spill), thread_([this] { run(); }) {}
    ~Prefaulter() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wanted_.notify_all();
        thread_.join();
        for (const RowStore::Mapping& m : ready_) {
            ::munmap(m.base, m.size);
            if (m.fileOffset)
                spill_->release(*m.fileOffset, m.size);
        }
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
                if (spill_) {
                    const SpillFile::Extent e = spill_->map(kBatchRegion);
                    m = {e.base, e.size, e.offset};
                } else {
                    m = RowStore::mapRegion(kBatchRegion);
                }
            } catch (...) {
                return;  // the reader maps its own, and fails there if it must
            }
            for (std::size_t at = 0; at < m.size; at += kPage)
                static_cast<volatile char*>(m.base)[at] = 0;
            lock.lock();
            ready_.push_back(m);
        }
    }

    static constexpr std::size_t kPage = 4096;
    SpillFile* spill_;
    std::mutex mutex_;
    std::condition_variable wanted_;
    std::deque<RowStore::Mapping> ready_;
    bool stopping_ = false;
    std::thread thread_;
};
}  // namespace

// The table above the class, and nothing else.
bool BackgroundRead::allowed(State from, State to) {
    using S = State;
    switch (from) {
        case S::Made:
            return to == S::Reading;
        case S::Reading:
            return to == S::Told || to == S::Ending || to == S::Stopping;
        case S::Told:
            return to == S::Reading || to == S::Ending || to == S::Stopping;
        case S::Ending:
        case S::Stopping:
            return to == S::Ended;
        case S::Ended:
            break;
    }
    return false;
}

BackgroundRead::BackgroundRead(std::unique_ptr<RowSource> source, std::size_t columns,
                               std::size_t heldBytes, std::function<void()> interrupt)
    : source_(std::move(source)),
      columns_(columns),
      heldBytes_(heldBytes),
      interrupt_(std::move(interrupt)),
      isolated_(source_ && source_->isolated()) {
    assert(source_);
}

void BackgroundRead::moveTo(State next) {
    assert(allowed(state_, next));
    state_ = next;
}

BackgroundRead::~BackgroundRead() {
    {
        std::unique_lock lock(mutex_);
        if (state_ == State::Made)
            return;  // never started: the source ends here, on the only thread that used it
        if (state_ == State::Reading || state_ == State::Told)
            moveTo(State::Stopping);
        while (state_ != State::Ended) {
            if (state_ == State::Stopping && interrupt_) {
                lock.unlock();
                interrupt_();
                lock.lock();
            }
            endedCondition_.wait_for(lock, kInterruptAgain,
                                     [this] { return state_ == State::Ended; });
        }
    }
    thread_.join();
}

void BackgroundRead::start(std::function<void()> arrived) {
    const std::lock_guard lock(mutex_);
    assert(state_ == State::Made);
    arrived_ = std::move(arrived);
    // The thread waits for this lock before it looks at the state; if it cannot be made, the
    // read stays Made.
    thread_ = std::thread([this] { run(); });
    moveTo(State::Reading);
}

bool BackgroundRead::started() const {
    const std::lock_guard lock(mutex_);
    return state_ != State::Made;
}

void BackgroundRead::run() noexcept {
    {
        const std::lock_guard lock(mutex_);
        assert(state_ == State::Reading || state_ == State::Stopping);
    }
    // The rows read here are most of a large result: they go to a file the system may write
    // out, so that neither memory nor the process's memory limit bounds them.
    std::shared_ptr<SpillFile> spill;
    try {
        spill = SpillFile::create();
    } catch (const std::exception&) {
        // None: the rows stay in memory, within the memory budget.
    }
    const SnapshotBudget budget = snapshotBudget(spill.get());
    std::size_t held = heldBytes_;
    bool more = true;
    End end;
    std::optional<Prefaulter> prefaulter;
    try {
        prefaulter.emplace(spill.get());
    } catch (const std::system_error&) {
        // No thread for it: the reader faults its memory in itself.
    }
    while (more) {
        RowStore batch(columns_, kBatchRegion);
        if (spill)
            batch.spillTo(spill);
        if (prefaulter)
            batch.setRegionSupplier([&](std::size_t size) { return prefaulter->take(size); });
        const auto begun = std::chrono::steady_clock::now();
        try {
            while (more && batch.rowCount() < kBatchRows) {
                more = source_->readBatch(batch, kStepRows);
                if (more && held + batch.bytesHeld() > budget.bytes) {
                    if (source_->rowsLeft())
                        end.cut = budget;
                    more = false;
                }
                if (std::chrono::steady_clock::now() - begun >= kBatchTime)
                    break;
            }
        } catch (...) {
            // The rows read before the failure are whole: they are handed over, the last ones.
            end.failure = std::current_exception();
            more = false;
        }
        {
            const std::lock_guard lock(mutex_);
            if (state_ == State::Stopping)
                break;
        }
        batch.trimUnused();
        held += batch.bytesHeld();
        hand(std::move(batch));
    }
    prefaulter.reset();
    // The statement ends on the thread that ran it, and gives the handle back as it goes.
    source_.reset();
    bool tell = false;
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::Stopping) {
            tell = state_ == State::Reading;
            end_ = std::move(end);
            moveTo(State::Ending);
        }
    }
    if (tell && arrived_)
        arrived_();
    // Only now may the owner stop waiting: the thread does nothing more.
    {
        const std::lock_guard lock(mutex_);
        moveTo(State::Ended);
    }
    endedCondition_.notify_all();
}

void BackgroundRead::hand(RowStore batch) {
    if (batch.rowCount() == 0)
        return;
    bool tell = false;
    {
        const std::lock_guard lock(mutex_);
        assert(state_ == State::Reading || state_ == State::Told || state_ == State::Stopping);
        if (state_ == State::Stopping)
            return;
        ready_.push_back(std::move(batch));
        tell = state_ == State::Reading;
        if (tell)
            moveTo(State::Told);
    }
    if (tell && arrived_)
        arrived_();
}

BackgroundRead::Taken BackgroundRead::takeInto(RowStore& rows) {
    std::deque<RowStore> batches;
    Taken taken;
    {
        const std::lock_guard lock(mutex_);
        assert(state_ != State::Stopping);
        if (state_ == State::Told)
            moveTo(State::Reading);
        batches.swap(ready_);
        taken.ended = state_ == State::Ending || state_ == State::Ended;
        taken.cut = end_.cut;
        taken.failure = end_.failure;
    }
    for (RowStore& batch : batches) {
        taken.rows += batch.rowCount();
        rows.append(std::move(batch));
    }
    return taken;
}

BackgroundRead::Taken BackgroundRead::finishInto(RowStore& rows) {
    if (!started())
        start(nullptr);
    {
        std::unique_lock lock(mutex_);
        endedCondition_.wait(lock, [this] { return state_ == State::Ended; });
    }
    return takeInto(rows);
}

}  // namespace tf::ado
