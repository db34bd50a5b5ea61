#pragma once
// The rows of a statement still to come, in the statement's order, read a batch at a time; and
// the one rule, for every engine, of how a result's first rows are read and the rest handed on.

#include <chrono>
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
// However slow the rows: the first ones end at the first row boundary after this time, and the
// opening waits for them no longer than kFirstRowsWait; what has not come by then comes in the
// background.
inline constexpr std::chrono::milliseconds kFirstRowsTime{150};
inline constexpr std::chrono::milliseconds kFirstRowsWait{500};

// Starts reading `source` on a thread of its own and takes its first rows into `rows`: up to
// kFirstRows of them, within the memory budget (snapshot_budget.h) and the times above.
// Returns the reader of the rest, already reading; null when nothing is left to read: the
// result ended, or the budget is used up (`rows` is then marked incomplete if rows were left).
// A failure of the engine before then is thrown here. `interrupt` stops the source's statement
// without a lease.
std::unique_ptr<BackgroundRead> readFirstRows(std::unique_ptr<RowSource> source, RowStore& rows,
                                              std::function<void()> interrupt);

}  // namespace tf::ado
