#pragma once
// Stores, adds and deletes single rows of one table, each in one statement with every value
// bound, inside a savepoint. An update or delete also requires the values that were read to be
// still there, and must touch exactly one row.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handle.h"
#include "platform/ado/row_writer.h"
#include "statement_shape.h"

namespace tf::ado::sqlite {

// How long one store or delete, with everything its triggers do, may run before it is stopped
// and rolled back: a received file's trigger may loop for ever. Tests lower it.
std::chrono::milliseconds storeTimeLimit();
void setStoreTimeLimit(std::chrono::milliseconds limit);

class TableWriter final : public RowWriter {
public:
    TableWriter(std::shared_ptr<DatabaseKeeper> keeper, TableTarget target);
    ~TableWriter() override;
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // The handle is held from begin() to commit() or rollback(), so that a transaction is
    // never shared with a read.
    void begin() override;
    void commit() override;
    void rollback() noexcept override;

    std::vector<DbValue> insert(const std::vector<ColumnChange>& changes) override;
    bool insertMany(std::size_t count, const NextRow& rowAt, const TakeRow& take) override;
    std::vector<DbValue> update(const std::vector<DbValueView>& read,
                                const std::vector<ColumnChange>& changes) override;
    void remove(const std::vector<DbValueView>& read) override;
    // Inside a transaction or on a lease of its own.
    std::optional<std::vector<DbValue>> reread(const std::vector<DbValueView>& read) override;
    Aftermath aftermath() const override { return aftermath_; }

private:
    // A prepared statement from the cache, reset and unbound again when it is done with, while
    // the handle is still held.
    class Reused {
    public:
        explicit Reused(sqlite3_stmt* statement) : statement_(statement) {}
        ~Reused() {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
        Reused(const Reused&) = delete;
        Reused& operator=(const Reused&) = delete;
        sqlite3_stmt* get() const { return statement_; }

    private:
        sqlite3_stmt* statement_;
    };

    // The handle, within the transaction.
    sqlite3* db() const { return transaction_.get(); }
    // The cached statement for `sql`, prepared on first use; it lasts as long as the writer.
    sqlite3_stmt* prepared(sqlite3* db, const std::string& sql);
    Reused statement(sqlite3* db, const std::string& sql) { return Reused(prepared(db, sql)); }
    void run(const std::string& sql);
    std::string columnName(std::size_t column) const;
    std::string returningList() const;
    enum class Kind { Insert, InsertPlain, Update };
    const std::string& sqlFor(Kind kind, const std::vector<ColumnChange>& changes);
    std::string insertSql(const std::vector<ColumnChange>& changes, bool returning) const;
    std::string updateSql(const std::vector<ColumnChange>& changes) const;
    std::vector<DbValue> readStoredRow(sqlite3_stmt* s) const;
    std::int64_t insertPlain(const std::vector<ColumnChange>& changes, bool& othersChanged);
    // The same with `insert`, the plain INSERT prepared for exactly these columns.
    std::int64_t insertPlain(sqlite3_stmt* insert, const std::vector<ColumnChange>& changes,
                             bool& othersChanged);
    std::vector<DbValue> insertByRowid(const std::vector<ColumnChange>& changes);
    std::vector<DbValue> afterTriggers(std::vector<DbValue> returned, std::int64_t changesBefore);
    std::vector<DbValue> storeReturning(const std::string& sql,
                                        const std::function<void(sqlite3_stmt*)>& bindValues,
                                        void (*noRow)());
    template <typename Step>
    auto stoppable(bool deleting, Step step) -> decltype(step());
    static int stopWhenLate(void* writer);
    void watch(bool on) noexcept;

    std::shared_ptr<DatabaseKeeper> keeper_;
    DatabaseKeeper::Lease transaction_;  // held from begin() to its end
    TableTarget target_;
    std::string table_;  // quoted, in the main database
    // The same few statements run again and again; each is prepared once.
    std::map<std::string, Statement> prepared_;
    std::map<std::vector<std::size_t>, std::string> sql_;  // by kind and changed columns
    std::string rereadSql_;                                // the row by its key
    std::string byRowidSql_;  // the row by its rowid, for a table that has one
    std::string rangeSql_;    // the rows of a range of rowids, and each one's rowid
    Aftermath aftermath_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds limit_{};
    bool stopped_ = false;
};

}  // namespace tf::ado::sqlite
