#pragma once
// Recordset: a client-side snapshot of every row of a statement, with a cursor, one pending row
// change at a time, and stores and deletes that reach the database at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "row_writer.h"
#include "rowstore.h"
#include "types.h"

namespace tf::ado {

class Recordset {
public:
    // `writer` is null when the rows cannot be changed.
    Recordset(std::vector<ColumnInfo> columns, RowStore rows, std::unique_ptr<RowWriter> writer);

    const std::vector<ColumnInfo>& columns() const { return columns_; }
    std::size_t recordCount() const { return order_.size(); }
    DbValueView value(std::size_t record, std::size_t column) const;

    bool supports(CursorOption option) const;

    // The cursor: 0 .. recordCount(); recordCount() is the position after the last row.
    std::size_t position() const { return position_; }
    void setPosition(std::size_t record);
    bool eof() const { return position_ >= order_.size(); }

    // Begins a new row before the current position; nothing reaches the database yet.
    void addNew();
    // Sets a column of the current (or new) row; begins an edit of the current row if needed.
    void setValue(std::size_t column, DbValue value);
    bool editInProgress() const { return pending_.has_value(); }
    // Stores the pending change; on success the cursor is on the stored row.
    void update();
    // Throws the pending change away; nothing is sent.
    void cancelUpdate();
    // Deletes the current row from the database and the snapshot; the cursor stays at its
    // position, now on the next row.
    void deleteCurrent();

private:
    struct Pending {
        bool isNew = false;
        std::vector<ColumnChange> changes;
    };

    std::vector<DbValueView> rowAt(std::size_t record) const;
    void requireWriter() const;

    std::vector<ColumnInfo> columns_;
    RowStore rows_;
    std::vector<std::uint32_t> order_;  // visible record -> storage slot
    std::unique_ptr<RowWriter> writer_;
    std::size_t position_ = 0;
    std::optional<Pending> pending_;
};

}  // namespace tf::ado
