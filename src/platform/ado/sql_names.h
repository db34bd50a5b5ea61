#pragma once
// What every engine's generated statements share: a name quoted as an SQL identifier, and the
// refusal of a store whose row another program changed meanwhile.

#include <string>
#include <string_view>

namespace tf::ado {

// "name" with every inner quote doubled: any name, any engine that follows the standard.
std::string quoteIdentifier(std::string_view name);

// The row was changed or deleted by another program after it was read; `what` is "stored" or
// "deleted". The same words from every engine: to the user it is the same refusal.
[[noreturn]] void rowChangedElsewhere(const char* what);

}  // namespace tf::ado
