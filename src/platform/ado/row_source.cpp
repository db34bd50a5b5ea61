#include "row_source.h"

#include "snapshot_budget.h"

namespace tf::ado {

void readWithinBudget(RowSource& source, RowStore& rows, std::size_t batchRows) {
    const std::size_t budget = snapshotBudget();
    while (source.readBatch(rows, batchRows)) {
        if (rows.bytesHeld() > budget) {
            if (source.rowsLeft())
                rows.setIncomplete();
            return;
        }
    }
}

}  // namespace tf::ado
