#include "connection_string.h"

#include "platform/system/ascii.h"

namespace tf::ado {
ConnectionString ConnectionString::parse(std::string_view text) {
    ConnectionString result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eq = text.find('=', pos);
        std::size_t semi = text.find(';', pos);
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            // A part without "=" carries no setting.
            pos = semi == std::string_view::npos ? text.size() : semi + 1;
            continue;
        }
        std::string key(trimBlanks(text.substr(pos, eq - pos)));
        std::size_t v = eq + 1;
        while (v < text.size() && (text[v] == ' ' || text[v] == '\t'))
            ++v;
        std::string value;
        if (v < text.size() && (text[v] == '"' || text[v] == '\'')) {
            // A quoted value ends at its closing quote; a doubled quote stands for one.
            char quote = text[v++];
            while (v < text.size()) {
                if (text[v] == quote) {
                    if (v + 1 < text.size() && text[v + 1] == quote) {
                        value.push_back(quote);
                        v += 2;
                        continue;
                    }
                    ++v;
                    break;
                }
                value.push_back(text[v++]);
            }
            std::size_t end = text.find(';', v);
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            std::size_t end = text.find(';', v);
            std::size_t stop = end == std::string_view::npos ? text.size() : end;
            value = std::string(trimBlanks(text.substr(v, stop - v)));
            pos = end == std::string_view::npos ? text.size() : end + 1;
        }
        if (!key.empty())
            result.entries_.emplace_back(std::move(key), std::move(value));
    }
    return result;
}

std::optional<std::string> ConnectionString::value(std::string_view key) const {
    std::optional<std::string> found;
    for (const auto& [k, v] : entries_)
        if (equalsIgnoringAsciiCase(k, key))
            found = v;
    return found;
}

}  // namespace tf::ado
