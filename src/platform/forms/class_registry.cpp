/*
 * Keeps one process-wide list of class names with their factories, searched in order and without
 * regard to ASCII letter case. Registering a name again replaces its factory.
 */
#include "class_registry.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/system/ascii.h"

namespace tf {
namespace {
std::vector<std::pair<std::string, ComponentFactory>>& registry() {
    // Built on first use, so a class can register during static initialisation.
    static std::vector<std::pair<std::string, ComponentFactory>> classes;
    return classes;
}
}  // namespace

void registerClass(std::string className, ComponentFactory factory) {
    // Keeps names unique, and must run before className is moved from.
    unregisterClass(className);
    registry().emplace_back(std::move(className), factory);
}

void unregisterClass(std::string_view className) {
    std::erase_if(registry(), [&](const auto& entry) {
        return equalsIgnoringAsciiCase(entry.first, className);
    });
}

ComponentFactory findRegisteredClass(std::string_view className) {
    for (const auto& [name, factory] : registry())
        if (equalsIgnoringAsciiCase(name, className))
            return factory;
    return nullptr;
}

}  // namespace tf
