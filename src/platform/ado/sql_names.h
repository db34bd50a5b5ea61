#pragma once
// What every engine's generated statements share: a name quoted as an SQL identifier, and the
// refusals of a store that did not reach its row.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/exception.h"

namespace tf::ado {

// The runtime's code for a store that could not be made on exactly one row.
inline constexpr std::int32_t kRowNotStoredCode = static_cast<std::int32_t>(0x80040E38);

// "name" with every inner quote doubled: any name, any engine that follows the standard.
std::string quoteIdentifier(std::string_view name);

// A store or delete refused because the row no longer holds what was read: the recordset then
// reads that row again.
class ERowChangedElsewhere final : public EOleException {
public:
    using EOleException::EOleException;
};

// The row was changed or deleted by another program after it was read; `what` is "stored" or
// "deleted". The same words from every engine: to the user it is the same refusal.
[[noreturn]] void rowChangedElsewhere(const char* what);

// An insert that reported no stored row.
[[noreturn]] void newRowNotStored();

}  // namespace tf::ado
