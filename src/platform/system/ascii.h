#pragma once
// Character rules that hold for ASCII alone, whatever the user's locale: digits, blanks and
// letter case in numbers, keywords and names.

#include <string_view>

namespace tf {

inline bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// A space, tab, carriage return or line feed.
inline bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of a hexadecimal digit, either case; -1 for any other character.
int hexDigitValue(char c);

// `s` without the spaces and tabs at either end.
std::string_view trimBlanks(std::string_view s);

// Case-insensitive comparison of ASCII keys (connection-string keywords, resource names).
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace tf
