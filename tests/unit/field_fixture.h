#pragma once
// Shared pieces of the field tests: the in-memory dataset and the field maker of
// support/memory_dataset.h, and how a value is shown in the tables.

#include <string>

#include <gtest/gtest.h>

#include "platform/system/codepage.h"
#include "support/memory_dataset.h"

namespace fieldtest {

// A null value is shown as this in the tables.
inline constexpr const char* kNull = "<null>";

inline std::string shown(const tf::TField& f) {
    return f.isNull() ? std::string(kNull) : f.displayText();
}

}  // namespace fieldtest

namespace tf {
// Readable values in failure messages.
inline void PrintTo(const Variant& v, std::ostream* os) {
    static constexpr const char* kTypes[] = {"Empty",  "Null",       "Boolean",  "Int32",
                                             "Int64",  "Double",     "Currency", "Date",
                                             "String", "WideString", "Bytes"};
    *os << kTypes[static_cast<int>(v.type())] << "(";
    if (auto d = v.get<double>())
        *os << std::to_string(*d);
    else if (auto c = v.get<Currency>())
        *os << c->scaled << "e-4";
    else if (auto t = v.get<DateTime>())
        *os << std::to_string(t->days);
    else if (auto s = v.get<std::string>())
        *os << '"' << *s << '"';
    else if (auto i = v.get<std::int32_t>())
        *os << *i;
    else if (auto l = v.get<std::int64_t>())
        *os << *l;
    else if (auto b = v.get<bool>())
        *os << (*b ? "true" : "false");
    else if (auto w = v.get<std::u16string>())
        *os << '"' << codepage::utf8FromUtf16(*w) << '"';
    else if (auto bytes = v.get<Bytes>())
        *os << bytes->size() << " bytes";
    *os << ")";
}
}  // namespace tf
