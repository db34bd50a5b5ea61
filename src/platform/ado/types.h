#pragma once
// Column types and attributes as the recordset layer reports them. The numbers are the data
// access runtime's own, so they can be compared with its documentation.

#include <cstdint>
#include <string>

namespace tf::ado {

enum class DataType : std::uint16_t {
    Empty = 0,
    SmallInt = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Currency = 6,
    Date = 7,
    BSTR = 8,
    IDispatch = 9,
    Error = 10,
    Boolean = 11,
    Variant = 12,
    IUnknown = 13,
    Decimal = 14,
    TinyInt = 16,
    UnsignedTinyInt = 17,
    UnsignedSmallInt = 18,
    UnsignedInt = 19,
    BigInt = 20,
    UnsignedBigInt = 21,
    FileTime = 64,
    GUID = 72,
    Binary = 128,
    Char = 129,
    WChar = 130,
    Numeric = 131,
    DBDate = 133,
    DBTime = 134,
    DBTimeStamp = 135,
    Chapter = 136,
    DBFileTime = 137,
    PropVariant = 138,
    VarNumeric = 139,
    VarChar = 200,
    LongVarChar = 201,
    VarWChar = 202,
    LongVarWChar = 203,
    VarBinary = 204,
    LongVarBinary = 205,
};

// Column attribute flags.
enum ColumnAttribute : std::uint32_t {
    kFldUpdatable = 0x4,
    kFldUnknownUpdatable = 0x8,
    kFldIsNullable = 0x20,
    kFldRowID = 0x100,
    kFldKeyColumn = 0x8000,
};

// A text column whose size is unknown or unbounded reports this defined size: nothing is cut.
inline constexpr std::int64_t kUnboundedSize = 0;

struct ColumnInfo {
    std::string name;  // as the statement names it, UTF-8; may be empty
    // The table the column's values come from, UTF-8, by its own name without a schema (a view
    // the server names itself; the file names the table behind it); empty for a computed value
    // or where the engine cannot tell.
    std::string tableName;
    DataType type = DataType::VarWChar;
    std::int64_t definedSize = kUnboundedSize;  // characters for text, bytes for binary
    std::uint8_t precision = 0;
    std::int8_t scale = 0;
    std::uint32_t attributes = 0;
    bool autoIncrement = false;

    bool updatable() const { return (attributes & (kFldUpdatable | kFldUnknownUpdatable)) != 0; }
    bool rowIdentifier() const { return (attributes & kFldRowID) != 0; }
};

// Cursor options asked of Recordset::supports.
enum CursorOption : std::uint32_t {
    kSupportsUpdate = 0x1008000,
};

}  // namespace tf::ado
