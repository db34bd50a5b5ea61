#include "recordset.h"

#include <algorithm>
#include <numeric>

#include "platform/system/exception.h"

namespace tf::ado {
namespace {
// The runtime's code for an operation that the cursor does not allow.
constexpr std::int32_t kNotSupported = static_cast<std::int32_t>(0x800A0CB3);
constexpr std::int32_t kNoCurrentRow = static_cast<std::int32_t>(0x800A0BCD);
}  // namespace

Recordset::Recordset(std::vector<ColumnInfo> columns, RowStore rows,
                     std::unique_ptr<RowWriter> writer)
    : columns_(std::move(columns)), rows_(std::move(rows)), writer_(std::move(writer)) {
    order_.resize(rows_.rowCount());
    std::iota(order_.begin(), order_.end(), 0u);
}

DbValueView Recordset::value(std::size_t record, std::size_t column) const {
    return rows_.get(order_[record], column);
}

bool Recordset::supports(CursorOption option) const {
    return option == kSupportsUpdate && writer_ != nullptr;
}

void Recordset::setPosition(std::size_t record) {
    position_ = std::min(record, order_.size());
}

void Recordset::requireWriter() const {
    if (!writer_)
        throw EOleException("The rows of this statement cannot be changed", kNotSupported);
}

void Recordset::addNew() {
    requireWriter();
    pending_ = Pending{true, {}};
}

void Recordset::setValue(std::size_t column, DbValue value) {
    requireWriter();
    if (!pending_) {
        if (eof())
            throw EOleException("There is no current row", kNoCurrentRow);
        pending_ = Pending{false, {}};
    }
    auto& changes = pending_->changes;
    auto it = std::find_if(changes.begin(), changes.end(),
                           [column](const ColumnChange& c) { return c.first == column; });
    if (it != changes.end())
        it->second = std::move(value);
    else
        changes.emplace_back(column, std::move(value));
}

std::vector<DbValueView> Recordset::rowAt(std::size_t record) const {
    std::vector<DbValueView> row(columns_.size());
    for (std::size_t c = 0; c < columns_.size(); ++c)
        row[c] = value(record, c);
    return row;
}

void Recordset::update() {
    if (!pending_)
        return;
    std::vector<DbValue> stored;
    if (pending_->isNew) {
        stored = writer_->insert(pending_->changes);
        // The new row's place in the snapshot is where it was begun.
        std::size_t slot = rows_.appendRow();
        order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(position_),
                      static_cast<std::uint32_t>(slot));
    } else {
        stored = writer_->update(rowAt(position_), pending_->changes);
    }
    std::size_t slot = order_[position_];
    for (std::size_t c = 0; c < columns_.size() && c < stored.size(); ++c)
        rows_.set(slot, c, stored[c].view());
    pending_.reset();
}

void Recordset::cancelUpdate() {
    pending_.reset();
}

void Recordset::deleteCurrent() {
    requireWriter();
    if (eof())
        throw EOleException("There is no current row", kNoCurrentRow);
    pending_.reset();
    writer_->remove(rowAt(position_));
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(position_));
}

}  // namespace tf::ado
