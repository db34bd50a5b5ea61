/*
 * Carries a dataset's open, read, store and delete steps to a recordset, and maps field numbers to
 * recordset columns. Opening builds the fields and, if rows are still to come, starts the
 * background read. The reading thread only posts a task; takeArrivedRows, or internalReadToEnd for
 * a caller that needs the whole result, fetches the rows, announces them through rowsArrived and
 * hands the arrival to joined, which reports an early end. Stores, deletes and catch-ups run
 * through recordsetStep, which settles the kind of failure that callers see.
 */
#include "ado_dataset.h"

#include <cassert>
#include <cstdio>

#include "field_list.h"
#include "platform/ado/snapshot_budget.h"
#include "platform/system/busy_wait.h"
#include "platform/system/codepage.h"
#include "platform/system/escape.h"
#include "platform/system/exception.h"
#include "platform/system/ui_thread.h"

namespace tf {
namespace {
// Units are powers of 1024, and megabytes are cut, not rounded: 1610612736 bytes give "1.5 GB",
// and anything below 1048576 bytes gives "0 MB".
std::string memoryText(std::size_t bytes) {
    const double gigabytes = static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0);
    char text[32];
    if (gigabytes >= 1)
        std::snprintf(text, sizeof text, "%.1f GB", gigabytes);
    else
        std::snprintf(text, sizeof text, "%zu MB", bytes / (1024 * 1024));
    return text;
}

// Shown once the operation under way is over, by the application object; at once where no
// user interface runs.
void report(std::exception_ptr failure) {
    if (!postToUiThread([failure] { handleEscapedFailure(failure); }))
        handleEscapedFailure(failure);
}
}  // namespace

TCustomADODataSet::TCustomADODataSet(TComponent* owner)
    : TDataSet(owner), command_(std::make_unique<ado::Command>()) {}

TCustomADODataSet::~TCustomADODataSet() {
    // Closed here, while virtual calls still reach this class's overrides; during the base
    // destructor internalClose would no longer be this one.
    close();
}

void TCustomADODataSet::internalOpen() {
    command_->setActiveConnection(connectionString_);
    if (command_->commandText().empty())
        databaseError("Missing SQL property");
    recordset_ = command_->openRecordset();
    if (!recordset_)
        databaseError("CommandText does not return a result set");
    // Columns without a field leave gaps: if column 1 of columns 0 to 2 gets none, fieldColumn_
    // becomes {0, 2}, and field 1 reads column 2.
    fieldColumn_.clear();
    for (NewField& made : makeFieldList(recordset_->columns())) {
        fieldColumn_.push_back(made.column);
        addField(std::move(made.field), std::move(made.name), made.readOnly);
    }
    // Only the token's lifetime counts, not its value. Each opening makes a new one, so a task
    // posted for an earlier opening cannot take rows for this one.
    open_ = std::make_shared<const bool>(true);
    if (!recordset_->reading()) {
        // No rows are left to announce, but a read that is already over may have been cut by the
        // budget; joined finds that out from the recordset.
        joined({0, true, nullptr});
        return;
    }
    // Called on the reading thread: the rows are taken on this one.
    recordset_->readInBackground([this, open = std::weak_ptr<const bool>(open_)] {
        // The token is tested on the user interface's thread before `this` is used: closing or
        // destroying the dataset ends it, and a task still queued then does nothing.
        postToUiThread([this, open] {
            if (open.lock())
                takeArrivedRows();
        });
    });
}

void TCustomADODataSet::internalClose() {
    // Goes first, so that tasks already queued find the token dead before the recordset is torn
    // down.
    open_.reset();
    fieldColumn_.clear();
    recordset_.reset();  // a read under way stops here
}

bool TCustomADODataSet::internalReading() const {
    return recordset_ && recordset_->reading();
}

void TCustomADODataSet::takeArrivedRows() {
    if (!active() || !recordset_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // With the last take 100 ms ago, the remaining 150 ms are waited out on a timer. Rounding up
    // keeps the timer from being set a fraction short, which would only lead to another wait.
    if (const auto since = now - lastTake_; since < kTakeEvery) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(kTakeEvery - since);
        postToUiThreadAfter(left, [this, open = std::weak_ptr<const bool>(open_)] {
            if (open.lock())
                takeArrivedRows();
        });
        return;
    }
    lastTake_ = now;
    const ado::Recordset::Arrival arrival = recordset_->takeArrivedRows();
    rowsArrived(arrival.records);
    joined(arrival);
}

bool TCustomADODataSet::internalStoresWaitForRead() const {
    return recordset_ && recordset_->storesWaitForRead();
}

void TCustomADODataSet::internalReadToEnd() {
    ado::Recordset::Arrival arrival;
    {
        // The busy state ends with this block, before controls are told or a failure is reported.
        // If readToEnd throws, neither of those steps is reached.
        const BusyWait wait;
        arrival = recordset_->readToEnd();
    }
    rowsArrived(arrival.records);
    joined(arrival);
}

// The read's end: a failure or the memory budget ended it early, and the person is told once.
void TCustomADODataSet::joined(const ado::Recordset::Arrival& arrival) {
    if (!arrival.ended)
        return;
    std::string why;
    // A failure takes precedence over the budget, since it is the nearer reason for the missing
    // rows. Rethrowing is how the text is got out of the exception_ptr.
    if (arrival.failure) {
        try {
            std::rethrow_exception(arrival.failure);
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
            why = "reading the result failed";
        }
    } else if (!recordset_->complete()) {
        // A budget without a folder was one of memory, otherwise one of disk space. The message
        // then reads, for example, "Only the first 5000 rows are shown: the whole result would
        // take more than the 1.5 GB of memory set aside for it".
        const ado::SnapshotBudget budget = recordset_->budget();
        why = "the whole result would take more than the " + memoryText(budget.bytes) +
              (budget.folder.empty()
                   ? " of memory set aside for it"
                   : " of disk space set aside for it in " + budget.folder.string());
    } else {
        return;
    }
    report(std::make_exception_ptr(EDatabaseError("Only the first " +
                                                  std::to_string(recordset_->recordCount()) +
                                                  " rows are shown: " + why)));
}

std::size_t TCustomADODataSet::internalRecordCount() const {
    return recordset_ ? recordset_->recordCount() : 0;
}

DbValueView TCustomADODataSet::internalValue(std::size_t record, std::size_t fieldNo) const {
    // Requires an open recordset and a field number below fieldColumn_.size(); callers must keep
    // to both.
    return recordset_->value(record, fieldColumn_[fieldNo]);
}

bool TCustomADODataSet::internalCanModify() const {
    return recordset_ && recordset_->supports(ado::kSupportsUpdate);
}

std::string TCustomADODataSet::internalReadOnlyReason() const {
    return recordset_ ? codepage::ansiFromUtf8(recordset_->readOnlyReason()) : std::string();
}

// A failure of the recordset reaches the caller as the dataset's own kind of failure, with
// the same text and no prefix.
template <typename Step>
auto TCustomADODataSet::recordsetStep(Step step) -> decltype(step()) {
    // The first matching handler wins, so EAbort must stand before Exception, or a silent abort
    // would become a database error. What is not an Exception passes through unchanged.
    try {
        return step();
    } catch (const EDatabaseError&) {
        throw;
    } catch (const EAbort&) {
        throw;  // stopped by the person: silent, as every abort
    } catch (const Exception& e) {
        throw EDatabaseError(e.message());
    }
}

std::optional<std::size_t> TCustomADODataSet::internalPost(const PendingRecord& record) {
    ado::RowChange change;
    change.kind = record.kind == PendingRecord::Kind::Insert ? ado::RowChange::Kind::Insert
                                                             : ado::RowChange::Kind::Edit;
    change.record = record.record;
    const BusyWait wait;  // a lock or a slow server may hold the store up
    return recordsetStep([&] {
        // Only what was assigned, in the order it was first assigned; a column that the
        // database computes or numbers itself is left to it.
        for (std::size_t fieldNo : record.assigned) {
            std::size_t column = fieldColumn_[fieldNo];
            if (!recordset_->columns()[column].updatable())
                continue;
            // Every field number in `assigned` must have its value set, as it is dereferenced
            // here.
            change.changes.emplace_back(column, field(fieldNo).toStorage(*record.values[fieldNo]));
        }
        return recordset_->store(change);
    });
}

auto TCustomADODataSet::internalPostMany(std::size_t at, std::size_t edited, std::size_t count,
                                         const NextRecord& record) -> StoredMany {
    // One row's changes at a time: no more is held than the record being sent.
    std::vector<ado::ColumnChange> changes;
    // The returned reference is good only until the next call, which clears and refills the same
    // vector.
    const auto changesOf = [&](std::size_t r) -> const std::vector<ado::ColumnChange>& {
        const PendingRecord& pending = record(r);
        assert((pending.kind == PendingRecord::Kind::Edit) == (r < edited));
        // The first `edited` rows change consecutive records, and the rest are inserted at one
        // place behind them. With at 10, edited 2 and count 5, rows 0 and 1 edit records 10 and
        // 11, and rows 2 to 4 all carry record 12.
        assert(pending.record == (r < edited ? at + r : at + edited));
        changes.clear();
        for (std::size_t fieldNo : pending.assigned) {
            const std::size_t column = fieldColumn_[fieldNo];
            if (recordset_->columns()[column].updatable())
                changes.emplace_back(column, field(fieldNo).toStorage(*pending.values[fieldNo]));
        }
        return changes;
    };
    const BusyWait wait;
    return recordsetStep([&] {
        // `edited` must not exceed `count`: the difference, the number of rows to insert, is
        // unsigned and would wrap.
        ado::Recordset::StoredRows stored =
            recordset_->storeRows(at, edited, count - edited, changesOf);
        return StoredMany{std::move(stored.gone), stored.added};
    });
}

void TCustomADODataSet::internalDelete(std::size_t record) {
    const BusyWait wait;
    recordsetStep([&] { recordset_->remove(record); });
}

auto TCustomADODataSet::internalCatchUp(std::size_t record) -> CatchUp {
    return recordsetStep([&] {
        // Translates the recordset's answer into the dataset's own type of the same name; a value
        // not listed would count as Nothing.
        switch (recordset_->catchUp(record)) {
            case ado::Recordset::CatchUp::Changed:
                return CatchUp::Changed;
            case ado::Recordset::CatchUp::Gone:
                return CatchUp::Gone;
            case ado::Recordset::CatchUp::Nothing:
                break;
        }
        return CatchUp::Nothing;
    });
}

}  // namespace tf
