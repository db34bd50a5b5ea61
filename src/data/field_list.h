#pragma once
// The fields that a recordset's columns give: names made unique, classes by column type,
// read-only marks. Row identifiers and column types without a field class get none.

#include <memory>
#include <string>
#include <vector>

#include "platform/ado/types.h"
#include "platform/db/field.h"

namespace tf {

struct NewField {
    std::size_t column;  // index in the recordset
    std::string name;    // in the ANSI code page
    bool readOnly;
    std::unique_ptr<TField> field;
};

// The field made for one column type; null when that type gives no field.
std::unique_ptr<TField> makeFieldForColumn(const ado::ColumnInfo& column);

std::vector<NewField> makeFieldList(const std::vector<ado::ColumnInfo>& columns);

}  // namespace tf
