/*
 * Cuts an executable's path down to a capitalised title: "/opt/app/TOOLBOX.bin" becomes "Toolbox",
 * and a name that starts with a dot gives an empty title.
 */
#include "application_title.h"

#include <cwchar>

#include "locale_text.h"

namespace tf {

std::string applicationTitleFromPath(std::string_view path) {
    path = path.substr(0, 255);
    if (auto slash = path.find_last_of('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    if (auto dot = path.find('.'); dot != std::string_view::npos)
        path = path.substr(0, dot);
    if (path.empty())
        return {};
    // The first character keeps its case; it may span several bytes.
    std::mbstate_t state{};
    // Zero stands for a null byte, and the huge error values for an invalid or incomplete
    // character; each then counts as one byte.
    std::size_t first = std::mbrlen(path.data(), path.size(), &state);
    if (first == 0 || first > path.size())
        first = 1;
    return std::string(path.substr(0, first)) + lowerInLocale(path.substr(first));
}

}  // namespace tf
