#include "row_source.h"

#include "background_read.h"
#include "snapshot_budget.h"

namespace tf::ado {

std::unique_ptr<BackgroundRead> readFirstRows(std::unique_ptr<RowSource> source, RowStore& rows,
                                              std::function<void()> interrupt) {
    if (!source->readBatch(rows, kFirstRows))
        return nullptr;
    if (rows.bytesHeld() > snapshotBudget().bytes) {
        if (source->rowsLeft())
            rows.setIncomplete();
        return nullptr;
    }
    return std::make_unique<BackgroundRead>(std::move(source), rows.columnCount(), rows.bytesHeld(),
                                            std::move(interrupt));
}

}  // namespace tf::ado
