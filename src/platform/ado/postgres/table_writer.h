#pragma once
// Stores, adds and deletes single rows of one table on the server, each in one statement with
// every value bound and the row read back, committed by the server as it runs. An update or
// delete also requires the values that were read to be still there, and touches exactly one
// row.

#include <memory>

#include "platform/ado/row_writer.h"
#include "session.h"
#include "statement_shape.h"

namespace tf::ado::postgres {

class TableWriter final : public RowWriter {
public:
    TableWriter(std::shared_ptr<SessionKeeper> keeper, TableTarget target);

    // The session is held from begin() to commit() or rollback(), so that a store is never
    // sent in the middle of a read.
    void begin() override;
    void beginMany() override;
    void commit() override;
    void rollback() noexcept override;

    std::vector<DbValue> insert(const std::vector<ColumnChange>& changes) override;
    std::vector<DbValue> update(const std::vector<DbValueView>& read,
                                const std::vector<ColumnChange>& changes) override;
    void remove(const std::vector<DbValueView>& read) override;
    // Inside a transaction or on a lease of its own.
    std::optional<std::vector<DbValue>> reread(const std::vector<DbValueView>& read) override;

private:
    // Adds `value` as the next parameter for column `column`; returns its placeholder.
    std::string bind(Params& params, std::size_t column, const DbValueView& value) const;
    // "<column> IS NOT DISTINCT FROM $n", or "=" for a key column, which is never null.
    std::string condition(Params& params, std::size_t column, const DbValueView& value) const;
    std::vector<DbValue> readReturned(const Result& r) const;

    // A store or delete whose answer never came: it may have run. What it sent is kept, so
    // that the next store or delete of the row can tell from the row itself.
    struct Unanswered {
        std::vector<DbValue> key;
        std::vector<ColumnChange> sent;  // none for a delete
        bool removal = false;
    };
    std::vector<DbValue> keyOf(const std::vector<DbValueView>& read) const;
    void noteIfUnanswered(const std::vector<DbValueView>& read,
                          const std::vector<ColumnChange>& sent, bool removal);
    std::optional<Unanswered> takeUnanswered(const std::vector<DbValueView>& read);
    // Whether the unanswered store or delete of the row read as `read` reached the table.
    bool landed(const Unanswered& earlier, const std::vector<DbValueView>& read);

    std::shared_ptr<SessionKeeper> keeper_;
    SessionKeeper::Lease transaction_;  // held from begin() to its end
    TableTarget target_;
    std::string returning_;               // " RETURNING" and every column of the statement
    std::vector<Unanswered> unanswered_;  // a few at most: one per row left pending
    bool many_ = false;                   // a transaction of several stores is open
};

}  // namespace tf::ado::postgres
