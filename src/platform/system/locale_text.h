#pragma once
// Letter case of texts in the ANSI code page by the rules of the user's locale (the current
// LC_CTYPE), for names that users write: field names, month and day names.

#include <string>
#include <string_view>

namespace tf {

// The text lower-cased character by character; bytes that do not decode stay as they are.
std::string lowerInLocale(std::string_view text);

// Compares two texts without regard to case.
bool sameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tf
