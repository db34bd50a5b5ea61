#pragma once
// Small text rules shared by the application shell and the data-access layer.

#include <cstdint>
#include <string>
#include <string_view>

namespace tf {

// The error display's period rule: one "." is added when the last byte sorts after ".".
std::string withClosingPeriod(std::string message);

// A failure description as the data-access runtime reports it: trailing spaces, control
// characters and full stops cut; "OLE error %.8x" when nothing is left.
std::string oleErrorText(std::string_view description, std::int32_t code);

// The title formed from the executable's path: the name after the last "/", cut at its first
// ".", lower-cased from the second character on. At most 255 bytes of the path are used.
std::string applicationTitleFromPath(std::string_view path);

// The value of a hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

// `s` without the spaces and tabs at either end.
std::string_view trimBlanks(std::string_view s);

// Case-insensitive comparison of ASCII keys (connection-string keywords, resource names).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace tf

namespace tf {
// Compares two texts of the ANSI code page without regard to case, by the rules of the user's
// locale (the current LC_CTYPE).
bool sameTextIgnoringCase(std::string_view a, std::string_view b);
}  // namespace tf
