/*
 * Splits a connection string into key and value pairs in one pass from left to right, then answers
 * lookups by scanning those pairs. parse() refuses nothing and keeps repeated keys in their order,
 * which value() needs to let the last one win. wholeNumber() reads through value(), so it sees
 * that same entry, and is where unfit content becomes an exception.
 */
#include "connection_string.h"

#include <charconv>
#include <cstdint>

#include "platform/system/ascii.h"
#include "platform/system/exception.h"

namespace tf::ado {
ConnectionString ConnectionString::parse(std::string_view text) {
    ConnectionString result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eq = text.find('=', pos);
        std::size_t semi = text.find(';', pos);
        // The "=" found may belong to a later part: in "A;B=1" it is at 3 but ";" is at 1, so pos
        // moves to 2 and B=1 is read next.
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
            // Without a closing quote the value runs to the end of the text, semicolons included.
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
            // Searching from behind the closing quote keeps a ";" inside the quotes from ending
            // the part; text between that quote and the next ";" is dropped.
            std::size_t end = text.find(';', v);
            pos = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            std::size_t end = text.find(';', v);
            std::size_t stop = end == std::string_view::npos ? text.size() : end;
            value = std::string(trimBlanks(text.substr(v, stop - v)));
            pos = end == std::string_view::npos ? text.size() : end + 1;
        }
        // "=5" is dropped, but "A=" is kept with an empty value, so value() tells it from a key
        // not given.
        if (!key.empty())
            result.entries_.emplace_back(std::move(key), std::move(value));
    }
    return result;
}

std::optional<std::string> ConnectionString::value(std::string_view key) const {
    std::optional<std::string> found;
    // There is no early exit, since a later match must overwrite an earlier one.
    for (const auto& [k, v] : entries_)
        if (equalsIgnoringAsciiCase(k, key))
            found = v;
    return found;
}

std::optional<int> ConnectionString::wholeNumber(std::string_view key, int min, int max,
                                                 const std::string& refusal) const {
    const std::optional<std::string> text = value(key);
    if (!text)
        return std::nullopt;
    int number = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), number);
    // from_chars stops at the first character that does not fit, so "30s" leaves end short of the
    // text's end and is refused, as are an empty value, a leading "+" and a number too large for
    // int.
    if (ec != std::errc() || end != text->data() + text->size() || number < min || number > max)
        throw EOleException(refusal, static_cast<std::int32_t>(0x80004005));
    return number;
}

}  // namespace tf::ado
