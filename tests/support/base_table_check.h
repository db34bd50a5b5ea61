#pragma once
// The check every engine's base-table cases make of an open dataset: each field's table, the
// one table of the dataset, and no table once it is closed. Closes the dataset.

#include <string>

#include <gtest/gtest.h>

#include "platform/db/base_table.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/system/codepage.h"

namespace tf::test {

// `fields`: each field's table joined by '|'; `base`: the dataset's one table. Both in UTF-8.
inline void expectBaseTables(TDataSet& dataSet, const char* fields, const char* base) {
    std::string seen;
    for (std::size_t i = 0; i < dataSet.fieldCount(); ++i)
        seen += (i ? "|" : "") + dataSet.field(i).tableName();
    EXPECT_EQ(seen, codepage::ansiFromUtf8(fields));
    EXPECT_EQ(baseTableName(dataSet), codepage::ansiFromUtf8(base));
    dataSet.close();
    EXPECT_EQ(baseTableName(dataSet), "");
}

}  // namespace tf::test
