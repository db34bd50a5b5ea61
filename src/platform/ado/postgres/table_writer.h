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

    std::shared_ptr<SessionKeeper> keeper_;
    SessionKeeper::Lease transaction_;  // held from begin() to its end
    TableTarget target_;
    std::string returning_;  // " RETURNING" and every column of the statement
};

}  // namespace tf::ado::postgres
