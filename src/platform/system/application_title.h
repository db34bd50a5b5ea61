#pragma once
// The application's title, formed from the path of its executable.

#include <string>
#include <string_view>

namespace tf {

// The name after the last "/", cut at its first ".", lower-cased from the second character on by
// the user's locale. At most 255 bytes of the path are used.
std::string applicationTitleFromPath(std::string_view path);

}  // namespace tf
