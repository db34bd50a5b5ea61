#pragma once
// Recordset: a client-side snapshot of every row of a statement, and the stores and deletes of
// single rows that reach the database at once. It holds no edit of its own: a caller hands
// over one row's changes in one call.
//
// A large result comes in two parts: the first rows are held when the recordset is made, and
// the rest may be read in the background (background_read.h) while the caller works with them,
// joining at the end when taken. Threading: handle_lease.h.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "background_read.h"
#include "row_writer.h"
#include "rowstore.h"
#include "snapshot_budget.h"
#include "types.h"

namespace tf::ado {

// One row's changes: an edit of record `record`, or a new row that takes position `record`
// (0 .. recordCount(); the rows from there on move one down).
struct RowChange {
    enum class Kind { Edit, Insert };
    Kind kind = Kind::Edit;
    std::size_t record = 0;
    std::vector<ColumnChange> changes;  // by column, each column at most once
};

class Recordset {
public:
    // `writer` is null when the rows cannot be changed; `rest` reads the rows after `rows`,
    // null when `rows` holds the whole result.
    Recordset(std::vector<ColumnInfo> columns, RowStore rows, std::unique_ptr<RowWriter> writer,
              std::unique_ptr<BackgroundRead> rest = nullptr);
    ~Recordset();

    const std::vector<ColumnInfo>& columns() const { return columns_; }
    std::size_t recordCount() const { return order_.size(); }
    // False when only the first rows of the result are held: reading stopped at the memory
    // budget (snapshot_budget.h).
    bool complete() const { return rows_.complete(); }
    // The budget that reading stopped at, when not complete().
    SnapshotBudget budget() const { return cutAt_ ? *cutAt_ : snapshotBudget(); }
    DbValueView value(std::size_t record, std::size_t column) const;

    bool supports(CursorOption option) const;
    // Why the rows cannot be changed, in words, UTF-8; empty where they can, or where the
    // engine did not say.
    const std::string& readOnlyReason() const { return readOnlyReason_; }
    void setReadOnlyReason(std::string reason) { readOnlyReason_ = std::move(reason); }

    // Whether rows of the result may still come: until a take finds the read ended.
    bool reading() const { return rest_ != nullptr; }
    // Asks to hear of the rest of the result, read meanwhile: `arrived` is called on the reading
    // thread when rows are ready to take and when the read ends, or at once when they are
    // already; it must only pass the news on.
    void readInBackground(std::function<void()> arrived);
    struct Arrival {
        std::size_t records = 0;     // added after the last record
        bool ended = false;          // the read is over: nothing more will come
        std::exception_ptr failure;  // it ended with this failure; the rows before it stay
    };
    // Adds the rows read since the last take as records after the last one.
    Arrival takeArrivedRows();
    // Waits for the end of the read, then adds the rest. Reading stops at the memory budget.
    Arrival readToEnd();
    // Whether a store or delete must wait for the end of the read first: a read in one
    // statement could meet the stored row again; one in short ranges by rowid (setRangeColumn)
    // leaves the handle free between ranges, and skips the rows stored meanwhile.
    bool storesWaitForRead() const;
    // The rows are read in ranges by the rowid that column `column` holds.
    void setRangeColumn(std::size_t column) { rangeColumn_ = column; }

    // Stores one row's changes in the database at once and returns the stored row's record
    // number, holding the row as the database holds it once its triggers ran; none when they
    // deleted it (an edited record then leaves the snapshot, the rows after it move up). An
    // edit without changes sends nothing. On failure neither the database nor the snapshot
    // changes.
    //
    // A store whose triggers changed more than its own row may have left other records stale:
    // from then on a store of one of those first requires the whole row to be as the snapshot
    // shows it, and is refused as changed by another program otherwise.
    //
    // A store or delete first waits for the end of the read where storesWaitForRead() says so,
    // and the rows then count as taken: a caller that shows the records takes them with
    // readToEnd first.
    std::optional<std::size_t> store(const RowChange& change);
    // Changes and adds rows in one transaction: all of them reach the database or none does,
    // and on failure neither the database nor the snapshot changes. `edits` rows change the
    // records from `from` on, one each, under the same conditions as store(); `added` rows
    // become new rows after them, at from + edits (0 .. recordCount()), and the rows from there
    // move down. `changesOf(i)` gives row i's changes (edits first), once per row, in order,
    // just before it is sent; the reference lasts until the next call, and what it throws stops
    // the store (a cancel). A refusal because another program changed an edited row is learned
    // as store() learns it.
    struct StoredRows {
        std::vector<std::size_t> gone;  // indexes among the edits whose rows the database's
                                        // own rules deleted as they were stored, ascending
        std::size_t added = 0;          // new rows the snapshot holds (the others were deleted
                                        // as they were stored)
    };
    using RowChanges = std::function<const std::vector<ColumnChange>&(std::size_t)>;
    StoredRows storeRows(std::size_t from, std::size_t edits, std::size_t added,
                         const RowChanges& changesOf);
    // Deletes record `record` from the database and the snapshot; the rows after it move up.
    void remove(std::size_t record);

    // A store or delete of a record that another program had changed or deleted is refused;
    // the recordset then reads that one row again (it never runs the statement again) and keeps
    // what it found aside, so that values read for a pending change stay as they were. The
    // record takes it here, once nothing rests on the old values any more.
    enum class CatchUp { Nothing, Changed, Gone };  // Gone: out of the snapshot, rows move up
    CatchUp catchUp(std::size_t record);

private:
    std::vector<DbValueView> rowAt(std::size_t record) const;
    std::optional<std::size_t> storeOnce(const RowChange& change);
    bool mayBeStale(std::uint32_t slot) const;
    void requireAsShown(std::size_t record);
    void learnLatest(std::size_t record) noexcept;
    void requireWriter() const;
    void requireRecord(std::size_t record, std::size_t end) const;
    Arrival take(BackgroundRead::Taken taken);

    std::vector<ColumnInfo> columns_;
    RowStore rows_;
    std::vector<std::uint32_t> order_;  // visible record -> storage slot
    std::unique_ptr<RowWriter> writer_;
    std::string readOnlyReason_;
    // Rows read again after a refusal, by storage slot: their values now, or none when gone.
    std::map<std::uint32_t, std::optional<std::vector<DbValue>>> latest_;
    // Counts the stores whose triggers changed other rows. A row read or stored since the last
    // of them is fresh; every other one may be stale. By storage slot, rows seen since.
    std::uint64_t staleEpoch_ = 0;
    std::map<std::uint32_t, std::uint64_t> freshAt_;
    // While the table is read in ranges: the column holding the rowid they go by, and the
    // rowids of the rows this program added meanwhile, which their range brings again.
    std::optional<std::size_t> rangeColumn_;
    std::set<std::int64_t> addedDuringRead_;
    std::optional<SnapshotBudget> cutAt_;  // set when the read stopped at it
    // Last, so that the reading thread is stopped before anything it could touch goes.
    std::unique_ptr<BackgroundRead> rest_;
};

}  // namespace tf::ado
