#include "sqlite_provider.h"

#include <bit>
#include <charconv>
#include <limits>
#include <optional>

#include "handle.h"
#include "platform/ado/background_read.h"
#include "platform/ado/row_source.h"
#include "platform/system/exception.h"
#include "statement_shape.h"
#include "table_writer.h"

namespace tf::ado {
namespace sqlite {
namespace {

// The current row of `s` appended to `rows`. This is the hot loop of opening a large table:
// cells are written in place, with no per-cell dispatch beyond the type.
void readRow(sqlite3_stmt* s, int columns, RowStore& rows) {
    RowStore::RowCells cells = rows.cellsOf(rows.appendRowForOverwrite());
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                cells.kind[c] = StorageClass::Integer;
                cells.payload[c] = static_cast<std::uint64_t>(sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT:
                cells.kind[c] = StorageClass::Real;
                cells.payload[c] = std::bit_cast<std::uint64_t>(sqlite3_column_double(s, c));
                break;
            case SQLITE_TEXT: {
                auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                auto len = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
                cells.kind[c] = StorageClass::Text;
                cells.payload[c] = rows.storeBytes({p, len});
                break;
            }
            case SQLITE_BLOB: {
                auto p = static_cast<const char*>(sqlite3_column_blob(s, c));
                auto len = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
                cells.kind[c] = StorageClass::Blob;
                cells.payload[c] = rows.storeBytes({p, len});
                break;
            }
            default:
                cells.kind[c] = StorageClass::Null;
                cells.payload[c] = 0;
                break;
        }
    }
}

// A statement's rows, stepped a batch at a time into packed storage, in one read transaction
// from the first row to the last. It holds the handle's lease for as long as its statement
// lives.
class StatementRows final : public RowSource {
public:
    StatementRows(DatabaseKeeper::Lease lease, Statement statement, std::size_t columns)
        : lease_(std::move(lease)),
          statement_(std::move(statement)),
          s_(statement_.get()),
          columns_(static_cast<int>(columns)) {}

    bool readBatch(RowStore& rows, std::size_t maxRows) override {
        for (std::size_t n = 0; n < maxRows; ++n) {
            if (!step(s_))
                return false;
            readRow(s_, columns_, rows);
        }
        return true;
    }

    bool rowsLeft() override { return step(s_); }

private:
    DatabaseKeeper::Lease lease_;
    Statement statement_;  // finalized before the lease is given back
    sqlite3_stmt* s_;
    int columns_;
};

// A whole table's rows read in short ranges by rowid, each batch a read transaction of its
// own: between two, the file is nobody's, so this program's stores and other programs' writes
// go through while the rest is still being read. Each row is read once, as it is when its range
// is read; a row added after the read began comes in the range it falls into, unless the
// recordset says it knows it already. The lease is held for one range at a time.
class RangedRows final : public RowSource {
public:
    RangedRows(std::shared_ptr<DatabaseKeeper> keeper, DatabaseKeeper::Lease lease,
               Statement statement, std::size_t columns, std::size_t rangeColumn)
        : keeper_(std::move(keeper)),
          lease_(std::move(lease)),
          statement_(std::move(statement)),
          s_(statement_.get()),
          columns_(static_cast<int>(columns)),
          rangeColumn_(static_cast<int>(rangeColumn)) {}
    ~RangedRows() override {
        if (!lease_)
            lease_ = keeper_->take();  // the statement is finalized with the handle in hand
    }
    RangedRows(const RangedRows&) = delete;
    RangedRows& operator=(const RangedRows&) = delete;

    bool readBatch(RowStore& rows, std::size_t maxRows) override {
        if (!next_)
            return false;
        const Range range(*this);
        for (std::size_t n = 0; n < maxRows; ++n) {
            // A store waiting for the handle goes in after a few hundred rows, not a batch.
            if (n % kLookEvery == kLookEvery - 1 && keeper_->wanted()) {
                endRange();
                beginRange();
            }
            if (!step(s_))
                return false;
            readRow(s_, columns_, rows);
            const sqlite3_int64 rowid = sqlite3_column_int64(s_, rangeColumn_);
            // The largest rowid has no successor: nothing can come after it.
            if (rowid == std::numeric_limits<sqlite3_int64>::max()) {
                next_.reset();
                return false;
            }
            next_ = rowid + 1;
        }
        return true;
    }

    bool rowsLeft() override {
        if (!next_)
            return false;
        const Range range(*this);
        return step(s_);
    }

    bool isolated() const override { return true; }

private:
    static constexpr std::size_t kLookEvery = 256;

    // A range: the lease, and the statement from the last rowid read on; its end resets the
    // statement, which ends its read transaction, and gives the lease back.
    void beginRange() {
        if (!lease_)
            lease_ = keeper_->take();
        check(sqlite3_bind_int64(s_, 1, *next_), lease_.get());
    }
    void endRange() noexcept {
        sqlite3_reset(s_);
        lease_.giveBack();
    }
    class Range {
    public:
        explicit Range(RangedRows& rows) : rows_(rows) { rows_.beginRange(); }
        ~Range() { rows_.endRange(); }
        Range(const Range&) = delete;
        Range& operator=(const Range&) = delete;

    private:
        RangedRows& rows_;
    };

    std::shared_ptr<DatabaseKeeper> keeper_;
    DatabaseKeeper::Lease lease_;
    Statement statement_;  // finalized before the lease is given back
    sqlite3_stmt* s_;
    int columns_;
    int rangeColumn_;
    // The smallest rowid the next range reads from; none once the largest one was read.
    std::optional<sqlite3_int64> next_ = std::numeric_limits<sqlite3_int64>::min();
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(Database db) : keeper_(DatabaseKeeper::make(std::move(db))) {
        const DatabaseKeeper::Lease lease = keeper_->take();
        lease.setInterrupt([db = lease.get()] { sqlite3_interrupt(db); });
    }

    std::unique_ptr<Recordset> openRecordset(std::string_view statement) override {
        DatabaseKeeper::Lease lease = keeper_->take();
        StatementShape shape = analyseStatement(lease.get(), statement);
        if (!shape.statement)
            return nullptr;
        RowStore rows(shape.columns.size());
        std::unique_ptr<RowSource> source;
        std::optional<std::size_t> rangeColumn;
        if (shape.ranged) {
            shape.statement.reset();
            source =
                std::make_unique<RangedRows>(keeper_, std::move(lease), std::move(shape.ranged),
                                             shape.columns.size(), shape.rangeColumn);
            rangeColumn = shape.rangeColumn;
        } else {
            source = std::make_unique<StatementRows>(std::move(lease), std::move(shape.statement),
                                                     shape.columns.size());
        }
        std::unique_ptr<BackgroundRead> rest =
            readFirstRows(std::move(source), rows, [keeper = keeper_] { keeper->interrupt(); });
        std::unique_ptr<RowWriter> writer;
        if (shape.target)
            writer = std::make_unique<TableWriter>(keeper_, std::move(*shape.target));
        auto recordset = std::make_unique<Recordset>(std::move(shape.columns), std::move(rows),
                                                     std::move(writer), std::move(rest));
        recordset->setReadOnlyReason(std::move(shape.readOnlyReason));
        if (rangeColumn)
            recordset->setRangeColumn(*rangeColumn);
        return recordset;
    }

private:
    std::shared_ptr<DatabaseKeeper> keeper_;
};

// How long a store waits for another program's write lock: the connection string's
// "Busy Timeout" in milliseconds, as SQLite counts it.
std::chrono::milliseconds busyTimeout(const ConnectionString& settings) {
    // 0 is the engine's own "fail at once"; a longer wait than ten minutes would only look
    // like a hang.
    const std::optional<int> ms = settings.wholeNumber(
        "Busy Timeout", 0, 600'000,
        "Busy Timeout must be a whole number of milliseconds from 0 to 600000");
    return ms ? std::chrono::milliseconds(*ms) : kDefaultBusyTimeout;
}

class SqliteProvider final : public Provider {
public:
    std::unique_ptr<Connection> connect(const ConnectionString& settings) override {
        std::string path = settings.value("Data Source").value_or("");
        if (path.empty())
            throw EOleException("The connection string names no Data Source",
                                static_cast<std::int32_t>(0x80004005));
        return std::make_unique<SqliteConnection>(openExisting(path, busyTimeout(settings)));
    }
};

}  // namespace
}  // namespace sqlite

std::unique_ptr<Provider> makeSqliteProvider() {
    return std::make_unique<sqlite::SqliteProvider>();
}

}  // namespace tf::ado
