/*
 * Takes the table name from the fields of an open dataset, skipping those without one; a second
 * name, compared byte for byte, ends the walk empty.
 */
#include "base_table.h"

#include "dataset.h"

namespace tf {

std::string baseTableName(const TDataSet& dataSet) {
    if (!dataSet.active())
        return {};
    std::string table;
    for (std::size_t i = 0; i < dataSet.fieldCount(); ++i) {
        const std::string& own = dataSet.field(i).tableName();
        if (own.empty())
            continue;  // a computed value belongs to no table
        if (!table.empty() && own != table)
            return {};
        table = own;
    }
    return table;
}

}  // namespace tf
