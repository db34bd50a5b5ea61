// The window-definition parser takes any bytes: it returns a tree or throws its one kind of
// failure naming the source and a line; it never crashes, however deep or damaged the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/forms/definition_parser.h"
#include "platform/system/exception.h"

namespace {

// Every object and property carries a line of the text.
void checkLines(const tf::DefinitionObject& o, int lines) {
    if (o.line < 1 || o.line > lines)
        std::abort();
    for (const auto& p : o.properties)
        if (p.line < 1 || p.line > lines)
            std::abort();
    for (const auto& child : o.children)
        checkLines(child, lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text)
        lines += c == '\n';
    try {
        checkLines(tf::parseDefinition(text, "fuzz.def"), lines);
    } catch (const tf::Exception& e) {
        if (std::string_view(e.what()).rfind("Error in fuzz.def at line ", 0) != 0)
            std::abort();
    }
    return 0;
}
