#pragma once
// The SQLite engine behind the desktop-database provider name: "Data Source" names an existing
// SQLite 3 file, relative to the working directory.

#include <memory>

#include "platform/ado/provider.h"

namespace tf::ado {

std::unique_ptr<Provider> makeSqliteProvider();

}  // namespace tf::ado
