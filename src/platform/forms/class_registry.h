#pragma once
// Classes that a window definition may name beyond those of the window's own fields.

#include <string>
#include <string_view>

#include "published.h"

namespace tf {

void registerClass(std::string className, ComponentFactory factory);
void unregisterClass(std::string_view className);
// The factory of a registered class, letter case ignored; null when there is none.
ComponentFactory findRegisteredClass(std::string_view className);

}  // namespace tf
