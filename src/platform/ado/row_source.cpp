/*
 * Starts a reader on a statement's rows, takes its first rows into the caller's store, and returns
 * the reader only while the read has not ended.
 */
#include "row_source.h"

#include "background_read.h"

namespace tf::ado {

std::unique_ptr<BackgroundRead> readFirstRows(std::unique_ptr<RowSource> source, RowStore& rows,
                                              std::function<void()> interrupt) {
    // Both limits count from here, so building the reader uses up part of them.
    const auto begun = BackgroundRead::Clock::now();
    auto rest = std::make_unique<BackgroundRead>(std::move(source), rows.columnCount(),
                                                 std::move(interrupt));
    rest->start(begun + kFirstRowsTime);
    const BackgroundRead::Taken first = rest->takeFirstInto(rows, begun + kFirstRowsWait);
    if (!first.ended)
        return rest;
    if (first.failure)
        std::rethrow_exception(first.failure);
    if (first.cut)
        rows.setIncomplete();
    return nullptr;
}

}  // namespace tf::ado
