#pragma once
// Providers: the engines behind a connection string's "Provider", found in a registry by name
// without regard to case.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "connection_string.h"
#include "recordset.h"

namespace tf::ado {

// An open connection to one database.
class Connection {
public:
    virtual ~Connection() = default;
    // Runs a statement (UTF-8) and returns its rows; null when it returns no result set.
    virtual std::unique_ptr<Recordset> openRecordset(std::string_view statement) = 0;
};

class Provider {
public:
    virtual ~Provider() = default;
    virtual std::unique_ptr<Connection> connect(const ConnectionString& settings) = 0;
};

using ProviderFactory = std::function<std::unique_ptr<Provider>()>;

// Registers a provider under `name`; the built-in ones are registered on first use.
void registerProvider(std::string name, ProviderFactory factory);

// Makes the provider named by `name`; fails as the runtime does for an unknown one.
std::unique_ptr<Provider> makeProvider(std::string_view name);

}  // namespace tf::ado
