#include "background_read.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/system/busy_wait.h"
#include "platform/system/exception.h"
#include "platform/system/outside_wait.h"
#include "snapshot_budget.h"
#include "spill_file.h"

namespace tf::ado {
namespace {

// Rows read at most between two looks at the clock, the budget and a request to stop: whole
// blocks, so that a fast read hands batches of whole blocks. A slow one reads fewer at a time.
constexpr std::size_t kStepRows = 4 * RowStore::rowsPerBlock();
// A batch is handed over at this many rows, or sooner when the engine is slow: often enough
// for the scroll bar to grow smoothly, rarely enough that taking costs the window nothing.
constexpr std::size_t kBatchRows = 64 * RowStore::rowsPerBlock();
constexpr auto kBatchTime = std::chrono::milliseconds(50);
// How many rows to ask the source for next, so that the step ends before `left` runs out at
// the pace of the last step (`rows` read in `spent`); one when nothing is known yet or no time
// is left, at most `most`, and whole blocks where a block fits.
std::size_t rowsFor(std::size_t rows, BackgroundRead::Clock::duration spent,
                    BackgroundRead::Clock::duration left, std::size_t most) {
    if (rows == 0 || left <= BackgroundRead::Clock::duration::zero())
        return 1;
    const double perRow = std::max(1.0, static_cast<double>(spent.count()) / rows);
    const double fit = static_cast<double>(left.count()) / perRow;
    std::size_t n = fit >= static_cast<double>(most)
                        ? most
                        : std::max<std::size_t>(1, static_cast<std::size_t>(fit));
    if (n >= RowStore::rowsPerBlock())
        n -= n % RowStore::rowsPerBlock();
    return n;
}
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
                               std::function<void()> interrupt)
    : source_(std::move(source)),
      columns_(columns),
      interrupt_(std::move(interrupt)),
      isolated_(source_ && source_->isolated()) {
    assert(source_);
}

void BackgroundRead::moveTo(State next) {
    assert(allowed(state_, next));
    state_ = next;
    changed_.notify_all();
    if (next == State::Ended)
        ended_.raise();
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
            changed_.wait_for(lock, kInterruptAgain, [this] { return state_ == State::Ended; });
        }
    }
    thread_.join();
}

void BackgroundRead::start(Clock::time_point firstBy) {
    const std::lock_guard lock(mutex_);
    assert(state_ == State::Made);
    firstBy_ = firstBy;
    // The thread waits for this lock before it looks at the state; if it cannot be made, the
    // read stays Made.
    thread_ = std::thread([this] { run(); });
    moveTo(State::Reading);
}

bool BackgroundRead::started() const {
    const std::lock_guard lock(mutex_);
    return state_ != State::Made;
}

void BackgroundRead::tellArrivals(std::function<void()> arrived) {
    bool waiting = false;
    {
        const std::lock_guard lock(mutex_);
        arrived_ = arrived;
        proceed_ = true;
        changed_.notify_all();
        // Told, Ending or Ended while nobody listened: the news is there to take.
        waiting = state_ == State::Told || state_ == State::Ending || state_ == State::Ended;
    }
    if (waiting && arrived)
        arrived();
}

// The first rows, into memory: up to kFirstRows of them, but no later than the first row
// boundary after firstBy_, so that the window shows what has come whatever a row costs.
// False when nothing is left to read.
bool BackgroundRead::readFirst(RowStore& batch, End& end) {
    bool more = true;
    std::size_t stepRows = 0;
    Clock::duration stepTime{};
    try {
        while (more && batch.rowCount() < kFirstRows) {
            const Clock::time_point now = Clock::now();
            if (now >= firstBy_ && batch.rowCount() > 0)
                break;
            const std::size_t n =
                rowsFor(stepRows, stepTime, firstBy_ - now, kFirstRows - batch.rowCount());
            const std::size_t before = batch.rowCount();
            more = source_->readBatch(batch, n);
            stepRows = batch.rowCount() - before;
            stepTime = Clock::now() - now;
        }
        const SnapshotBudget budget = snapshotBudget();
        if (more && batch.bytesHeld() > budget.bytes) {
            if (source_->rowsLeft())
                end.cut = budget;
            more = false;
        }
    } catch (...) {
        end.failure = std::current_exception();
        more = false;
    }
    return more;
}

void BackgroundRead::run() noexcept {
    {
        const std::lock_guard lock(mutex_);
        assert(state_ == State::Reading || state_ == State::Stopping);
    }
    End end;
    RowStore first(columns_);
    bool more = readFirst(first, end);
    const std::size_t firstBytes = first.bytesHeld();
    // Rows that are the whole result are handed over with the end, at once: the opening then
    // finds the read over.
    std::optional<RowStore> whole;
    if (more) {
        hand(std::move(first));
        // The rest waits until the owner asks for it, so that nothing is read for a recordset
        // nobody listens to (and its statement stays where the first rows left it).
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return proceed_ || state_ == State::Stopping; });
        more = proceed_;
    } else {
        whole.emplace(std::move(first));
    }
    // The rows read from here on are most of a large result: they go to a file the system may
    // write out, so that neither memory nor the process's memory limit bounds them.
    std::shared_ptr<SpillFile> spill;
    std::optional<Prefaulter> prefaulter;
    if (more) {
        try {
            spill = SpillFile::create();
        } catch (const std::exception&) {
            // None: the rows stay in memory, within the memory budget.
        }
        try {
            prefaulter.emplace(spill.get());
        } catch (const std::system_error&) {
            // No thread for it: the reader faults its memory in itself.
        }
    }
    const SnapshotBudget budget = more ? snapshotBudget(spill.get()) : SnapshotBudget{};
    std::size_t held = firstBytes;
    std::size_t stepRows = 0;
    Clock::duration stepTime{};
    while (more) {
        RowStore batch(columns_, kBatchRegion);
        if (spill)
            batch.spillTo(spill);
        if (prefaulter)
            batch.setRegionSupplier([&](std::size_t size) { return prefaulter->take(size); });
        const auto begun = Clock::now();
        try {
            while (more && batch.rowCount() < kBatchRows) {
                const Clock::time_point now = Clock::now();
                const std::size_t n = rowsFor(stepRows, stepTime, kBatchTime - (now - begun),
                                              std::min(kStepRows, kBatchRows - batch.rowCount()));
                const std::size_t before = batch.rowCount();
                more = source_->readBatch(batch, n);
                stepRows = batch.rowCount() - before;
                stepTime = Clock::now() - now;
                if (more && held + batch.bytesHeld() > budget.bytes) {
                    if (source_->rowsLeft())
                        end.cut = budget;
                    more = false;
                }
                if (Clock::now() - begun >= kBatchTime)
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
    std::function<void()> tell;
    {
        const std::lock_guard lock(mutex_);
        if (state_ != State::Stopping) {
            if (whole && whole->rowCount() > 0)
                ready_.push_back(std::move(*whole));
            if (state_ == State::Reading)
                tell = arrived_;
            end_ = std::move(end);
            moveTo(State::Ending);
        }
    }
    if (tell)
        tell();
    // Only now may the owner stop waiting: the thread does nothing more.
    {
        const std::lock_guard lock(mutex_);
        moveTo(State::Ended);
    }
}

void BackgroundRead::hand(RowStore batch) {
    if (batch.rowCount() == 0)
        return;
    std::function<void()> tell;
    {
        const std::lock_guard lock(mutex_);
        assert(state_ == State::Reading || state_ == State::Told || state_ == State::Stopping);
        if (state_ == State::Stopping)
            return;
        handed_ += batch.rowCount();
        ready_.push_back(std::move(batch));
        if (state_ == State::Reading) {
            tell = arrived_;
            moveTo(State::Told);
        } else {
            changed_.notify_all();
        }
    }
    if (tell)
        tell();
}

// A batch joins the rows by taking over its memory, which needs the rows held to fill whole
// blocks. A small batch, as a slow read hands over, is copied instead, so that slow rows do
// not leave a block of padding each; a large one after a part-filled block is preceded by
// null rows up to the block's end.
void BackgroundRead::appendBatch(RowStore& rows, RowStore batch, Taken& taken) {
    const std::size_t count = batch.rowCount();
    if (rows.rowCount() % RowStore::rowsPerBlock() != 0 && count < RowStore::rowsPerBlock()) {
        const std::size_t first = rows.rowCount();
        for (std::size_t r = 0; r < count; ++r) {
            const std::size_t slot = rows.appendRow();
            for (std::size_t c = 0; c < rows.columnCount(); ++c)
                rows.set(slot, c, batch.get(r, c));
        }
        taken.spans.push_back({first, count});
    } else {
        rows.padToWholeBlock();
        taken.spans.push_back({rows.rowCount(), count});
        rows.append(std::move(batch));
    }
    taken.rows += count;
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
    for (RowStore& batch : batches)
        appendBatch(rows, std::move(batch), taken);
    return taken;
}

BackgroundRead::Taken BackgroundRead::takeFirstInto(RowStore& rows, Clock::time_point until) {
    assert(rows.rowCount() == 0);
    std::optional<RowStore> first;
    Taken taken;
    {
        std::unique_lock lock(mutex_);
        assert(state_ != State::Made && state_ != State::Stopping);
        changed_.wait_until(lock, until, [this] {
            return !ready_.empty() || state_ == State::Ending || state_ == State::Ended;
        });
        if (!ready_.empty()) {
            first.emplace(std::move(ready_.front()));
            ready_.pop_front();
        }
        if (ready_.empty() && state_ == State::Told)
            moveTo(State::Reading);
        taken.ended = ready_.empty() && (state_ == State::Ending || state_ == State::Ended);
        taken.cut = end_.cut;
        taken.failure = end_.failure;
    }
    if (first)
        appendBatch(rows, std::move(*first), taken);
    return taken;
}

BackgroundRead::Taken BackgroundRead::finishInto(RowStore& rows) {
    if (!started())
        start();
    {
        const std::lock_guard lock(mutex_);
        proceed_ = true;
        changed_.notify_all();
    }
    std::optional<BusyWait> busy;
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (state_ == State::Ended)
                break;
        }
        if (!busy)
            busy.emplace();
        // A large result takes minutes: no bound, but the person may give the wait up.
        DescriptorWait ended;
        ended.descriptor = ended_.descriptor();
        ended.read = true;
        ended.rowsSoFar = [this] {
            const std::lock_guard lock(mutex_);
            return handed_;
        };
        if (waitForDescriptor(ended, std::chrono::hours(1)) == WaitEnd::GivenUp)
            throw EAbort("Operation aborted");
    }
    return takeInto(rows);
}

}  // namespace tf::ado
