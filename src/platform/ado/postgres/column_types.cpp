/*
 * Translates between PostgreSQL's column types and text values and the types and values the
 * recordset layer works with. mapColumnType turns a type number and modifier into a ColumnType,
 * whose kind then tells readValue how to parse each cell of that column. paramValue goes the other
 * way, from a held value to a statement parameter. Nothing here keeps state between calls, and
 * text that cannot be parsed as its kind is kept as text, so an odd cell does not make a read
 * fail.
 */
#include "column_types.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "handle.h"
#include "platform/system/ascii.h"
#include "platform/system/exception.h"

namespace tf::ado::postgres {
namespace {

// The numeric types' modifier packs precision and scale; the scale is an 11-bit signed number.
void numericPrecision(int typmod, int& precision, int& scale) {
    // The server adds 4 to the packed number, so callers pass only modifiers of 4 or more. For
    // numeric(10,2) the modifier is 655366: less 4 it is 10 * 65536 + 2, giving precision 10 and
    // scale 2.
    const int packed = typmod - 4;
    precision = (packed >> 16) & 0xFFFF;
    scale = packed & 0x7FF;
    // Sign-extends the 11 bits: a scale of -2 is stored as 2046, and 2046 - 2048 is -2 again.
    if (scale > 1023)
        scale -= 2048;
}

// The largest whole part a fixed-point field with four decimals holds exactly.
constexpr int kWholeDigitsOfFixedPoint = 14;

// Gives nothing unless the whole text is one number in double's range, so readValue can fall back
// to the text for input such as "1.5x".
std::optional<double> readReal(std::string_view text) {
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return d;
}

}  // namespace

// Each case sets only what differs from ColumnType's defaults, which are unbounded VarWChar held
// as text.
ColumnType mapColumnType(Oid type, int typmod) {
    ColumnType c;
    switch (type) {
        case oid::kBool:
            c.type = DataType::Boolean;
            c.kind = ValueKind::Boolean;
            break;
        case oid::kInt2:
            c.type = DataType::SmallInt;
            c.kind = ValueKind::Integer;
            break;
        case oid::kInt4:
            c.type = DataType::Integer;
            c.kind = ValueKind::Integer;
            break;
        case oid::kInt8:
            c.type = DataType::BigInt;
            c.kind = ValueKind::Integer;
            break;
        case oid::kFloat4:
            c.type = DataType::Single;
            c.kind = ValueKind::Real;
            break;
        case oid::kFloat8:
            c.type = DataType::Double;
            c.kind = ValueKind::Real;
            break;
        case oid::kMoney:
            c.type = DataType::Currency;
            c.precision = 19;
            c.scale = 4;
            c.kind = ValueKind::Money;
            break;
        case oid::kNumeric: {
            int precision = 0;
            int scale = 0;
            // A bare numeric has modifier -1 and no declared limits, so it must not be unpacked
            // and stays text.
            if (typmod >= 4)
                numericPrecision(typmod, precision, scale);
            // A fixed-point field holds four decimals and 14 whole digits; a number that may
            // need more is shown and edited as its exact text instead.
            if (typmod >= 4 && scale >= 0 && scale <= 4 &&
                precision - scale <= kWholeDigitsOfFixedPoint) {
                // The kind stays Text here, so the digits are held as the server wrote them and do
                // not pass through a double. numeric(18,4) has 14 whole digits and qualifies;
                // numeric(19,4) has 15 and does not.
                c.type = DataType::Numeric;
                c.precision = static_cast<std::uint8_t>(precision);
                c.scale = static_cast<std::int8_t>(scale);
            }
            break;
        }
        case oid::kText:
            break;
        case oid::kVarchar:
            // varchar(20) arrives as 24; without a declared length the size stays unbounded.
            if (typmod >= 4)
                c.size = typmod - 4;
            break;
        case oid::kBpchar:
            // Without a length (an expression's type) there is nothing to pad to: plain text.
            if (typmod >= 4) {
                c.type = DataType::WChar;
                c.size = typmod - 4;
            }
            break;
        // Dates, times, timestamps and uuids report their own type, yet their values stay in the
        // server's text form.
        case oid::kDate:
            c.type = DataType::DBDate;
            break;
        case oid::kTime:
            c.type = DataType::DBTime;
            break;
        case oid::kTimestamp:
        case oid::kTimestamptz:
            c.type = DataType::DBTimeStamp;
            break;
        case oid::kBytea:
            c.type = DataType::LongVarBinary;
            c.kind = ValueKind::Bytes;
            break;
        case oid::kUuid:
            c.type = DataType::GUID;
            break;
        default:
            c.comparedAsText = true;
            break;
    }
    return c;
}

// Keeps digits, point and minus and drops the rest, which relies on the C locale: "1.234,50" would
// come out as "1.23450".
std::string plainMoney(std::string_view text) {
    std::string out;
    for (char ch : text)
        if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-')
            out.push_back(ch);
    return out;
}

DbValue readValue(ValueKind kind, std::string_view text) {
    switch (kind) {
        case ValueKind::Integer: {
            std::int64_t i = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
            // Both tests are needed: from_chars stops without error at the first character it
            // cannot use, so "12a" would otherwise read as 12.
            if (ec == std::errc() && end == text.data() + text.size())
                return DbValue::ofInteger(i);
            break;
        }
        case ValueKind::Real:
            if (auto d = readReal(text))
                return DbValue::ofReal(*d);
            break;
        case ValueKind::Boolean:
            if (text == "t" || text == "f")
                return DbValue::ofInteger(text == "t" ? 1 : 0);
            break;
        case ValueKind::Bytes: {
            // Passing this test means at least the two prefix characters are present, so the
            // reserve below cannot wrap around; a bare prefix gives an empty blob.
            if (text.size() % 2 != 0 || text.substr(0, 2) != "\\x")
                break;
            std::string bytes;
            bytes.reserve(text.size() / 2 - 1);
            for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
                int hi = hexDigitValue(text[i]);
                int lo = hexDigitValue(text[i + 1]);
                if (hi < 0 || lo < 0)
                    return DbValue::ofText(std::string(text));
                // Two digits make one byte: "4a" is 4 * 16 + 10 = 74.
                bytes.push_back(static_cast<char>(hi * 16 + lo));
            }
            return DbValue::ofBlob(std::move(bytes));
        }
        case ValueKind::Money:
            return DbValue::ofText(plainMoney(text));
        case ValueKind::Text:
            break;
    }
    return DbValue::ofText(std::string(text));
}

ParamValue paramValue(const DbValueView& v, Oid type) {
    ParamValue p;
    // Set before the switch because the text and blob case depends on it: zero bytes are allowed
    // only in a binary parameter.
    p.binary = type == oid::kBytea;
    switch (v.kind) {
        case StorageClass::Null:
            break;
        case StorageClass::Integer:
            // Booleans are held as 0 and 1 and go out this way too; the server accepts "0" and "1"
            // as boolean input.
            p.value = std::to_string(v.integer);
            break;
        case StorageClass::Real:
            // to_chars would write "nan" and "inf"; these are the spellings readReal matches.
            if (std::isnan(v.real)) {
                p.value = "NaN";
            } else if (std::isinf(v.real)) {
                p.value = v.real < 0 ? "-Infinity" : "Infinity";
            } else {
                char buffer[64];
                // Without a precision, to_chars writes the shortest digits that read back as the
                // same double, so 0.1 goes out as "0.1". It adds no terminating zero, hence the
                // string is built up to end.
                auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v.real);
                p.value = std::string(buffer, end);
            }
            break;
        case StorageClass::Text:
        case StorageClass::Blob:
            // A text parameter ends at its first zero byte; the server would refuse the byte
            // anyway, and with these words.
            if (!p.binary && v.bytes.find('\0') != std::string_view::npos)
                throw EOleException("invalid byte sequence for encoding \"UTF8\": 0x00",
                                    kProviderFailure);
            p.value = std::string(v.bytes);
            break;
    }
    return p;
}

}  // namespace tf::ado::postgres
