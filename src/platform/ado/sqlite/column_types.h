#pragma once
// The column type that a declared SQLite type stands for, by the type names that users of
// such database files write.

#include <string_view>

#include "platform/ado/types.h"

namespace tf::ado::sqlite {

struct DeclaredType {
    DataType type = DataType::VarWChar;
    std::int64_t size = kUnboundedSize;
    std::uint8_t precision = 0;
    std::int8_t scale = 0;
    bool counter = false;  // COUNTER or AUTOINCREMENT: numbered by the database
};

// `declared` is null-free text as the table's definition wrote it; empty for none.
DeclaredType mapDeclaredType(std::string_view declared);

}  // namespace tf::ado::sqlite
