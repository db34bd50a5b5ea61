#pragma once
// The PostgreSQL engine behind the provider name "PostgreSQL": "Data Source" is a libpq
// connection string or URI. A password is never taken from it: libpq's password file, service
// file or environment supply one.

#include <memory>

#include "platform/ado/provider.h"

namespace tf::ado {

std::unique_ptr<Provider> makePostgresProvider();

}  // namespace tf::ado
