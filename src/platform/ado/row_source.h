#pragma once
// The rows of a statement still to come, in the statement's order, read a batch at a time; and
// the one rule, for every engine, of how a result's first rows are read and the rest handed on.

#include <cstddef>
#include <functional>
#include <memory>

#include "rowstore.h"

namespace tf::ado {

class BackgroundRead;

// Owns whatever its statement needs (the statement, a cursor, a transaction, the handle's
// lease) and ends it when destroyed (threading: handle_lease.h).
class RowSource {
public:
    virtual ~RowSource() = default;
    // Adds up to `maxRows` more rows to `rows`; false once the statement has no rows left. True
    // means exactly `maxRows` rows were added.
    virtual bool readBatch(RowStore& rows, std::size_t maxRows) = 0;
    // Whether any row is left, asked when reading stops early; it may use up one row.
    virtual bool rowsLeft() = 0;
    // Whether it reads in short ranges that leave the handle free between them, so that a
    // store need not wait for the end of the read (and a row it adds is not read twice, as the
    // recordset skips it); false for one statement read from its first row to its last.
    virtual bool isolated() const { return false; }
};

// The rows read before a recordset is handed out: a screenful and then some, at once.
inline constexpr std::size_t kFirstRows = RowStore::rowsPerBlock();

// Reads the first kFirstRows rows of `source` into `rows`, within the memory budget
// (snapshot_budget.h), and returns the reader of the rest, not yet started; null when nothing
// is left to read: the result ended, or the budget is used up (`rows` is then marked
// incomplete if rows were left). `interrupt` stops the source's statement without a lease.
std::unique_ptr<BackgroundRead> readFirstRows(std::unique_ptr<RowSource> source, RowStore& rows,
                                              std::function<void()> interrupt);

}  // namespace tf::ado
