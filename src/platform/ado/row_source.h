#pragma once
// The rows of a statement still to come, in the statement's order, read a batch at a time; and
// the one rule, for every engine, of how much of a result the snapshot holds.

#include <cstddef>

#include "rowstore.h"

namespace tf::ado {

class RowSource {
public:
    virtual ~RowSource() = default;
    // Adds up to `maxRows` more rows to `rows`; false once the statement has no rows left.
    virtual bool readBatch(RowStore& rows, std::size_t maxRows) = 0;
    // Whether any row is left, asked when reading stops early; it may use up one row.
    virtual bool rowsLeft() = 0;
};

// Reads `source` to its end, or until `rows` holds more than the memory budget
// (snapshot_budget.h); `rows` is then marked incomplete when rows were left.
void readWithinBudget(RowSource& source, RowStore& rows, std::size_t batchRows);

}  // namespace tf::ado
