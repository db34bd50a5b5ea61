#pragma once
// A value as the database file holds it: one of SQLite's storage classes. Text is UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace tf {

enum class StorageClass : std::uint8_t { Null = 0, Integer, Real, Text, Blob };

// A value read from the snapshot; its bytes live as long as the recordset's row.
struct DbValueView {
    StorageClass kind = StorageClass::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view bytes;  // Text (UTF-8) or Blob

    bool isNull() const { return kind == StorageClass::Null; }
};

// An owned value, to be written to the file.
struct DbValue {
    StorageClass kind = StorageClass::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;

    static DbValue null() { return {}; }
    static DbValue ofInteger(std::int64_t i) { return {StorageClass::Integer, i, 0, {}}; }
    static DbValue ofReal(double d) { return {StorageClass::Real, 0, d, {}}; }
    static DbValue ofText(std::string s) { return {StorageClass::Text, 0, 0, std::move(s)}; }
    static DbValue ofBlob(std::string b) { return {StorageClass::Blob, 0, 0, std::move(b)}; }

    DbValueView view() const { return {kind, integer, real, bytes}; }
    bool isNull() const { return kind == StorageClass::Null; }
    friend bool operator==(const DbValue&, const DbValue&) = default;
};

}  // namespace tf
