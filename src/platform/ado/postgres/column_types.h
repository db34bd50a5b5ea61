#pragma once
// PostgreSQL column types as the recordset layer reports them, and the conversions between the
// server's text forms and the values the snapshot holds.

#include <optional>
#include <string>
#include <string_view>

#include <libpq-fe.h>

#include "platform/ado/types.h"
#include "platform/system/dbvalue.h"

namespace tf::ado::postgres {

// Type numbers of the built-in types; they are fixed in every server.
namespace oid {
inline constexpr Oid kBool = 16;
inline constexpr Oid kBytea = 17;
inline constexpr Oid kInt8 = 20;
inline constexpr Oid kInt2 = 21;
inline constexpr Oid kInt4 = 23;
inline constexpr Oid kText = 25;
inline constexpr Oid kFloat4 = 700;
inline constexpr Oid kFloat8 = 701;
inline constexpr Oid kMoney = 790;
inline constexpr Oid kBpchar = 1042;
inline constexpr Oid kVarchar = 1043;
inline constexpr Oid kDate = 1082;
inline constexpr Oid kTime = 1083;
inline constexpr Oid kTimestamp = 1114;
inline constexpr Oid kTimestamptz = 1184;
inline constexpr Oid kNumeric = 1700;
inline constexpr Oid kUuid = 2950;
}  // namespace oid

// How a column's values are held in the snapshot.
enum class ValueKind : std::uint8_t {
    Integer,  // int2, int4, int8
    Real,     // float4, float8
    Boolean,  // held as 0 and 1, as the file engine holds it
    Bytes,    // bytea, held as a blob
    Money,    // held as plain decimal text ("-1234.5")
    Text,     // everything else, in the server's text form
};

struct ColumnType {
    DataType type = DataType::VarWChar;
    std::int64_t size = kUnboundedSize;
    std::uint8_t precision = 0;
    std::int8_t scale = 0;
    ValueKind kind = ValueKind::Text;
    // Other types are shown as text; an optimistic check compares their text, since not every
    // type has an equality operator.
    bool comparedAsText = false;
};

// `typmod` as the server reports it with the column (-1 when the type has none).
ColumnType mapColumnType(Oid type, int typmod);

// A value in the server's text form, as the snapshot holds it; a text the kind cannot read
// is kept as text.
DbValue readValue(ValueKind kind, std::string_view text);

// "$1,234.50" or "-$0.25" (money under the C locale) as "1234.50" or "-0.25".
std::string plainMoney(std::string_view text);

// A snapshot value as a statement parameter for a column of `type`: its text form, or for
// bytea its raw bytes (sent binary). Null stays null. A text holding a zero byte is refused.
struct ParamValue {
    std::optional<std::string> value;
    bool binary = false;
};
ParamValue paramValue(const DbValueView& v, Oid type);

}  // namespace tf::ado::postgres
