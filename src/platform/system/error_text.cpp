#include "error_text.h"

#include <cstdio>

namespace tf {

std::string withClosingPeriod(std::string message) {
    // Unsigned bytes: every byte of a multi-byte character is above 0x2E, so it gains a period.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        message.push_back('.');
    return message;
}

std::string oleErrorText(std::string_view description, std::int32_t code) {
    auto cut = [](unsigned char c) { return c <= ' ' || c == '.' || c == 0x7F; };
    while (!description.empty() && cut(static_cast<unsigned char>(description.back())))
        description.remove_suffix(1);
    if (!description.empty())
        return std::string(description);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "OLE error %.8x", static_cast<std::uint32_t>(code));
    return buffer;
}

}  // namespace tf
