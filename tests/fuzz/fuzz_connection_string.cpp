// The connection-string parser takes any bytes. What it reads must survive being written back
// in its quoted form: the same keys with the same values, in the same order, and each key's
// lookup gives the last value stored under it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ado/connection_string.h"
#include "platform/system/ascii.h"

namespace {

std::string quoted(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        out += c;
        if (c == '"')
            out += c;
    }
    return out + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tf::ado::ConnectionString;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ConnectionString parsed = ConnectionString::parse(text);

    std::string written;
    for (const auto& [key, value] : parsed.entries()) {
        if (key.empty() || key != tf::trimBlanks(key) ||
            key.find_first_of("=;") != std::string::npos)
            std::abort();
        written += key + "=" + quoted(value) + ";";
    }
    if (ConnectionString::parse(written).entries() != parsed.entries())
        std::abort();

    for (const auto& [key, value] : parsed.entries()) {
        std::string last;
        for (const auto& [k, v] : parsed.entries())
            if (tf::equalsIgnoringAsciiCase(k, key))
                last = v;
        if (parsed.value(key) != last)
            std::abort();
    }
    return 0;
}
