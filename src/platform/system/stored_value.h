#pragma once
// One stored property value of the window definition, as the reader found it. The data
// components take these values as well as the widgets, so nothing here knows Qt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tf {

struct StoredIdent {
    std::string name;  // an enumeration, colour or character-set name: clBtnFace, ctStatic
};
struct StoredSet {
    std::vector<std::string> members;  // [fsBold, fsItalic]; empty for []
};
struct StoredCollection {
    std::size_t items = 0;  // Parameters = <>: only empty collections occur
};
struct StoredStrings {
    std::vector<std::string> lines;  // SQL.Strings: lines in the ANSI code page
};
// A colour is stored as an identifier (clBtnFace) or as a number 0x00BBGGRR.
using StoredValue = std::variant<std::int64_t, double, bool, std::string, StoredIdent, StoredSet,
                                 StoredCollection, StoredStrings>;

}  // namespace tf
