/*
 * Keeps one process-wide list of provider names and factories; registering appends to it, and a
 * lookup runs the matching factory anew on each call.
 */
#include <utility>
#include <vector>

#include "platform/system/ascii.h"
#include "platform/system/exception.h"
#include "postgres/postgres_provider.h"
#include "provider.h"
#include "sqlite/sqlite_provider.h"

namespace tf::ado {
namespace {

struct Entry {
    std::string name;
    ProviderFactory factory;
};

std::vector<Entry>& registry() {
    // Built on the first call, so even a registration made during static initialisation lands
    // after the built-in entries.
    static std::vector<Entry> entries = [] {
        std::vector<Entry> e;
        e.push_back({"Microsoft.Jet.OLEDB.4.0", [] { return makeSqliteProvider(); }});
        e.push_back({"PostgreSQL", [] { return makePostgresProvider(); }});
        return e;
    }();
    return entries;
}

}  // namespace

void registerProvider(std::string name, ProviderFactory factory) {
    registry().push_back({std::move(name), std::move(factory)});
}

std::unique_ptr<Provider> makeProvider(std::string_view name) {
    // The latest registration of a name wins, so a test can stand in for an engine.
    auto& entries = registry();
    // Newer entries sit last: a second "PostgreSQL" at index 2 is met before the built-in one at
    // index 1.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (equalsIgnoringAsciiCase(it->name, name))
            return it->factory();
    throw EOleException("The provider \"" + std::string(name) + "\" is not installed",
                        static_cast<std::int32_t>(0x800A0E7A));
}

}  // namespace tf::ado
