#include "recordset.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <numeric>

#include "platform/ado/sql_names.h"
#include "platform/system/exception.h"

namespace tf::ado {
namespace {
// The runtime's codes for an operation that the cursor does not allow, and for a row that
// is not there.
constexpr std::int32_t kNotSupported = static_cast<std::int32_t>(0x800A0CB3);
constexpr std::int32_t kNoCurrentRow = static_cast<std::int32_t>(0x800A0BCD);

// One transaction of the writer: rolled back unless committed.
class WriteTransaction {
public:
    enum ManyRows { Many };
    explicit WriteTransaction(RowWriter& writer) : writer_(writer) { writer_.begin(); }
    WriteTransaction(RowWriter& writer, ManyRows) : writer_(writer) { writer_.beginMany(); }
    ~WriteTransaction() {
        if (!done_)
            writer_.rollback();
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() {
        writer_.commit();
        done_ = true;
    }

private:
    RowWriter& writer_;
    bool done_ = false;
};

bool sameValue(const DbValue& a, DbValueView b) {
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
        case StorageClass::Integer:
            return a.integer == b.integer;
        case StorageClass::Real:
            return a.real == b.real;
        case StorageClass::Text:
        case StorageClass::Blob:
            return a.bytes == b.bytes;
        case StorageClass::Null:
            break;
    }
    return true;
}

std::size_t bytesOf(const std::vector<DbValue>& row) {
    std::size_t bytes = 0;
    for (const DbValue& v : row)
        if (v.kind == StorageClass::Text || v.kind == StorageClass::Blob)
            bytes += RowStore::bytesFor(v.bytes.size());
    return bytes;
}
}  // namespace

Recordset::Recordset(std::vector<ColumnInfo> columns, RowStore rows,
                     std::unique_ptr<RowWriter> writer, std::unique_ptr<BackgroundRead> rest)
    : columns_(std::move(columns)),
      rows_(std::move(rows)),
      writer_(std::move(writer)),
      rest_(std::move(rest)) {
    order_.resize(rows_.rowCount());
    std::iota(order_.begin(), order_.end(), 0u);
}

Recordset::~Recordset() = default;

void Recordset::readInBackground(std::function<void()> arrived) {
    if (rest_)
        rest_->tellArrivals(std::move(arrived));
}

// The rows a take appended join as records after the last one, in the statement's order; but
// a row this program added while the read went on is shown already, where it was begun, and is
// not shown twice.
Recordset::Arrival Recordset::take(BackgroundRead::Taken taken) {
    assert(rows_.rowCount() <= UINT32_MAX);
    const std::size_t known = order_.size();
    for (const BackgroundRead::Span& span : taken.spans) {
        assert(span.first + span.count <= rows_.rowCount());
        if (addedDuringRead_.empty()) {
            // Grows geometrically: many takes cost one copy each.
            order_.resize(order_.size() + span.count);
            std::iota(order_.end() - static_cast<std::ptrdiff_t>(span.count), order_.end(),
                      static_cast<std::uint32_t>(span.first));
            continue;
        }
        assert(rangeColumn_);  // rows are only noted as added while a read goes in ranges
        for (std::size_t slot = span.first; slot < span.first + span.count; ++slot) {
            const DbValueView rowid = rows_.get(slot, *rangeColumn_);
            if (rowid.kind == StorageClass::Integer && addedDuringRead_.erase(rowid.integer))
                continue;
            order_.push_back(static_cast<std::uint32_t>(slot));
        }
    }
    Arrival arrival{order_.size() - known, taken.ended, taken.failure};
    if (taken.ended) {
        if (taken.cut) {
            rows_.setIncomplete();
            cutAt_ = *taken.cut;
        }
        order_.shrink_to_fit();
        rest_.reset();
        addedDuringRead_.clear();
    }
    return arrival;
}

Recordset::Arrival Recordset::takeArrivedRows() {
    if (!rest_)
        return {};
    return take(rest_->takeInto(rows_));
}

Recordset::Arrival Recordset::readToEnd() {
    if (!rest_)
        return {};
    return take(rest_->finishInto(rows_));
}

bool Recordset::storesWaitForRead() const {
    return rest_ && !rest_->isolated();
}

DbValueView Recordset::value(std::size_t record, std::size_t column) const {
    assert(record < order_.size() && column < columns_.size());
    return rows_.get(order_[record], column);
}

bool Recordset::supports(CursorOption option) const {
    return option == kSupportsUpdate && writer_ != nullptr;
}

void Recordset::requireWriter() const {
    if (!writer_)
        throw EOleException("The rows of this statement cannot be changed", kNotSupported);
}

void Recordset::requireRecord(std::size_t record, std::size_t end) const {
    if (record >= end)
        throw EOleException("There is no current row", kNoCurrentRow);
}

std::vector<DbValueView> Recordset::rowAt(std::size_t record) const {
    std::vector<DbValueView> row(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c)
        row[c] = value(record, c);
    return row;
}

std::optional<std::size_t> Recordset::store(const RowChange& change) {
    if (storesWaitForRead())
        readToEnd();
    const bool edit = change.kind == RowChange::Kind::Edit;
    try {
        const std::optional<std::size_t> stored = storeOnce(change);
        // A row added while the table is still read in ranges comes again in its range.
        if (!edit && stored && rest_ && rangeColumn_) {
            const DbValueView rowid = value(*stored, *rangeColumn_);
            if (rowid.kind == StorageClass::Integer)
                addedDuringRead_.insert(rowid.integer);
        }
        return stored;
    } catch (const ERowChangedElsewhere&) {
        if (edit)
            learnLatest(change.record);
        throw;
    }
}

bool Recordset::mayBeStale(std::uint32_t slot) const {
    if (staleEpoch_ == 0)
        return false;
    const auto it = freshAt_.find(slot);
    return it == freshAt_.end() || it->second < staleEpoch_;
}

// Inside the store's transaction, so that nothing can change the row between the look and
// the store.
void Recordset::requireAsShown(std::size_t record) {
    const std::optional<std::vector<DbValue>> now = writer_->reread(rowAt(record));
    bool same = now && now->size() == columns_.size();
    for (std::size_t c = 0; same && c < columns_.size(); ++c)
        same = sameValue((*now)[c], value(record, c));
    if (!same)
        rowChangedElsewhere("stored");
}

std::optional<std::size_t> Recordset::storeOnce(const RowChange& change) {
    requireWriter();
    const bool isNew = change.kind == RowChange::Kind::Insert;
    requireRecord(change.record, order_.size() + (isNew ? 1 : 0));
    for ([[maybe_unused]] std::size_t i = 0; i < change.changes.size(); ++i) {
        assert(change.changes[i].first < columns_.size());
        // Each column at most once: a second value would be written over the first.
        assert(std::none_of(
            change.changes.begin(), change.changes.begin() + static_cast<std::ptrdiff_t>(i),
            [&](const ColumnChange& c) { return c.first == change.changes[i].first; }));
    }
    if (!isNew && change.changes.empty())
        return change.record;

    // Everything that can fail happens before the commit, so that a failure leaves the
    // database and the snapshot as they were, and a success cannot be lost on the way in.
    std::size_t slot = 0;
    if (isNew) {
        if (order_.size() == order_.capacity())
            order_.reserve(order_.size() * 2 + 16);
        slot = rows_.appendRow();
    } else {
        slot = order_[change.record];
    }
    assert(slot < rows_.rowCount() && slot <= UINT32_MAX);
    struct NewSlot {
        RowStore& rows;
        bool pending;
        ~NewSlot() {
            if (pending)
                rows.removeLastRow();
        }
    } newSlot{rows_, isNew};

    // A writer may commit as its statement runs: room for the row as it will most likely come
    // back is made before, so that taking it into the snapshot does not fail afterwards.
    std::size_t expected = 0;
    for (const ColumnChange& c : change.changes)
        if (c.second.kind == StorageClass::Text || c.second.kind == StorageClass::Blob)
            expected += RowStore::bytesFor(c.second.bytes.size());
    for (std::size_t c = 0; !isNew && c < columns_.size(); ++c)
        if (DbValueView v = value(change.record, c);
            v.kind == StorageClass::Text || v.kind == StorageClass::Blob)
            expected += RowStore::bytesFor(v.bytes.size());
    rows_.reserveBytes(expected);

    WriteTransaction transaction(*writer_);
    if (!isNew && mayBeStale(static_cast<std::uint32_t>(slot)))
        requireAsShown(change.record);
    std::vector<DbValue> stored = isNew ? writer_->insert(change.changes)
                                        : writer_->update(rowAt(change.record), change.changes);
    const RowWriter::Aftermath after = writer_->aftermath();
    if (stored.size() != columns_.size())
        throw EOleException("The stored row came back incomplete", kNoCurrentRow);
    rows_.reserveBytes(bytesOf(stored));
    freshAt_.try_emplace(static_cast<std::uint32_t>(slot), 0);
    transaction.commit();

    // Stored: from here on nothing may fail.
    const auto key = static_cast<std::uint32_t>(slot);
    latest_.erase(key);  // what was learned before is older than this
    if (after.otherRowsChanged)
        ++staleEpoch_;
    if (after.rowGone) {
        freshAt_.erase(key);
        if (!isNew)
            order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(change.record));
        return std::nullopt;  // a new slot goes with newSlot
    }
    freshAt_[key] = staleEpoch_;
    newSlot.pending = false;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        rows_.set(slot, c, stored[c].view());
    if (isNew)
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(change.record), key);
    return change.record;
}

Recordset::StoredRows Recordset::storeRows(std::size_t from, std::size_t edits, std::size_t added,
                                           const RowChanges& changesOf) {
    if (storesWaitForRead())
        readToEnd();
    requireWriter();
    if (edits != 0)
        requireRecord(from + edits - 1, order_.size());
    const std::size_t at = from + edits;
    requireRecord(at, order_.size() + 1);
    StoredRows result;
    if (edits + added == 0)
        return result;
    // Slots for every new row first: what can fail happens before the commit.
    struct NewSlots {
        RowStore& rows;
        std::size_t count = 0;
        ~NewSlots() {
            for (; count > 0; --count)
                rows.removeLastRow();
        }
    } slots{rows_};
    std::vector<std::uint32_t> slotOf;
    slotOf.reserve(added);
    order_.reserve(order_.size() + added);
    for (std::size_t i = 0; i < added; ++i) {
        const std::size_t slot = rows_.appendRow();
        ++slots.count;
        assert(slot <= UINT32_MAX);
        slotOf.push_back(static_cast<std::uint32_t>(slot));
    }
    // An edit without changes sends nothing and keeps no row here.
    std::vector<std::vector<DbValue>> stored(edits);
    std::vector<bool> gone(edits, false);
    std::vector<bool> kept(added, false);  // a new row the database's rules left
    bool othersChanged = false;
    std::size_t bytes = 0;
    std::size_t sending = 0;
    try {
        WriteTransaction transaction(*writer_, WriteTransaction::Many);
        for (; sending < edits; ++sending) {
            const std::vector<ColumnChange>& changes = changesOf(sending);
            const std::size_t record = from + sending;
            if (changes.empty())
                continue;
            // A row that an earlier row's triggers may have changed is checked whole, as
            // after such a store of its own.
            if (othersChanged || mayBeStale(order_[record]))
                requireAsShown(record);
            stored[sending] = writer_->update(rowAt(record), changes);
            const RowWriter::Aftermath after = writer_->aftermath();
            gone[sending] = after.rowGone;
            othersChanged = othersChanged || after.otherRowsChanged;
        }
        // The new rows go straight into their slots, which are dropped again if this fails.
        const auto newRow = [&](std::size_t row) -> const std::vector<ColumnChange>& {
            return changesOf(sending = edits + row);
        };
        const auto take = [&](std::size_t row, const std::vector<DbValueView>& values) {
            if (values.size() != columns_.size())
                throw EOleException("The stored row came back incomplete", kNoCurrentRow);
            for (std::size_t c = 0; c < values.size(); ++c)
                rows_.set(slotOf[row], c, values[c]);
            kept[row] = true;
        };
        if (added != 0 && writer_->insertMany(added, newRow, take))
            othersChanged = true;
        for (std::size_t i = 0; i < edits; ++i) {
            if (stored[i].empty())
                continue;
            if (stored[i].size() != columns_.size())
                throw EOleException("The stored row came back incomplete", kNoCurrentRow);
            bytes += bytesOf(stored[i]);
        }
        rows_.reserveBytes(bytes);
        transaction.commit();
    } catch (const ERowChangedElsewhere&) {
        if (sending < edits)
            learnLatest(from + sending);
        throw;
    }

    // Stored: from here on nothing may fail.
    slots.count = 0;
    if (othersChanged)
        ++staleEpoch_;
    for (std::size_t i = 0; i < edits; ++i) {
        if (stored[i].empty())
            continue;
        const std::uint32_t key = order_[from + i];
        latest_.erase(key);  // what was learned before is older than this
        if (gone[i]) {
            freshAt_.erase(key);
            result.gone.push_back(i);
            continue;
        }
        freshAt_[key] = staleEpoch_;
        for (std::size_t c = 0; c < columns_.size(); ++c)
            rows_.set(key, c, stored[i][c].view());
    }
    for (auto i = result.gone.rbegin(); i != result.gone.rend(); ++i)
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(from + *i));
    std::vector<std::uint32_t> keys;
    keys.reserve(added);
    for (std::size_t i = 0; i < added; ++i) {
        if (!kept[i])
            continue;  // its slot stays unused
        const std::uint32_t key = slotOf[i];
        if (staleEpoch_ != 0)
            freshAt_[key] = staleEpoch_;  // until then every row is fresh, as the rows read are
        if (rest_ && rangeColumn_) {
            const DbValueView rowid = rows_.get(key, *rangeColumn_);
            if (rowid.kind == StorageClass::Integer)
                addedDuringRead_.insert(rowid.integer);
        }
        keys.push_back(key);
    }
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at - result.gone.size()),
                  keys.begin(), keys.end());
    result.added = keys.size();
    return result;
}

void Recordset::remove(std::size_t record) {
    if (storesWaitForRead())
        readToEnd();
    requireWriter();
    requireRecord(record, order_.size());
    try {
        WriteTransaction transaction(*writer_);
        writer_->remove(rowAt(record));
        transaction.commit();
    } catch (const ERowChangedElsewhere&) {
        learnLatest(record);
        throw;
    }
    if (writer_->aftermath().otherRowsChanged)
        ++staleEpoch_;
    latest_.erase(order_[record]);
    freshAt_.erase(order_[record]);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(record));
}

// After the refusal's transaction is over. What cannot be read now is simply not learned: the
// refusal the person sees is the one that counts.
void Recordset::learnLatest(std::size_t record) noexcept {
    try {
        if (record >= order_.size())
            return;
        const std::uint32_t slot = order_[record];
        latest_[slot] = writer_->reread(rowAt(record));
    } catch (const std::exception&) {
    }
}

Recordset::CatchUp Recordset::catchUp(std::size_t record) {
    requireRecord(record, order_.size());
    const auto it = latest_.find(order_[record]);
    if (it == latest_.end())
        return CatchUp::Nothing;
    std::optional<std::vector<DbValue>> latest = std::move(it->second);
    latest_.erase(it);
    if (!latest) {
        freshAt_.erase(order_[record]);
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(record));
        return CatchUp::Gone;
    }
    if (latest->size() != columns_.size())
        return CatchUp::Nothing;
    rows_.reserveBytes(bytesOf(*latest));
    freshAt_[order_[record]] = staleEpoch_;
    for (std::size_t c = 0; c < columns_.size(); ++c)
        rows_.set(order_[record], c, (*latest)[c].view());
    return CatchUp::Changed;
}

}  // namespace tf::ado
