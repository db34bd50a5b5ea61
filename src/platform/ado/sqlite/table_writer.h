#pragma once
// Stores, adds and deletes single rows of one table, each in one statement with every value
// bound. An update or delete also requires the values that were read to be still there.

#include <memory>

#include "handle.h"
#include "platform/ado/row_writer.h"
#include "statement_shape.h"

namespace tf::ado::sqlite {

class TableWriter final : public RowWriter {
public:
    TableWriter(std::shared_ptr<sqlite3> db, TableTarget target);

    std::vector<DbValue> insert(const std::vector<ColumnChange>& changes) override;
    std::vector<DbValue> update(const std::vector<DbValueView>& read,
                                const std::vector<ColumnChange>& changes) override;
    void remove(const std::vector<DbValueView>& read) override;

private:
    std::string returningList() const;
    std::vector<DbValue> readReturned(sqlite3_stmt* s) const;

    std::shared_ptr<sqlite3> db_;
    TableTarget target_;
    std::string table_;  // quoted, in the main database
};

}  // namespace tf::ado::sqlite
