/*
 * Turns the type text of a column's declaration into a DataType with its size, precision and
 * scale. The text is trimmed, put in upper case and split at its first parenthesis; the name
 * before it is looked up in a fixed table, whose entry also says how the arguments are read. Rules
 * for decimals, currencies and fixed-length text then adjust the result. Nothing here reports an
 * error: text that cannot be understood leaves the defaults of DeclaredType in place.
 */
#include "column_types.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "platform/system/ascii.h"

namespace tf::ado::sqlite {
namespace {

// Sizing says what the parenthesised arguments mean for this name; with None they are ignored, so
// INT(11) is a plain Integer.
struct Name {
    std::string_view name;
    DataType type;
    enum Sizing { None, Length, Precision } sizing;
};

// Names are compared whole with text already in upper case, so an entry in lower case would never
// match. A declaration of several words, such as DOUBLE PRECISION, finds no entry here.
constexpr std::array kNames{
    Name{"COUNTER", DataType::Integer, Name::None},
    Name{"AUTOINCREMENT", DataType::Integer, Name::None},
    Name{"TEXT", DataType::VarWChar, Name::Length},
    Name{"VARCHAR", DataType::VarWChar, Name::Length},
    Name{"NVARCHAR", DataType::VarWChar, Name::Length},
    Name{"ALPHANUMERIC", DataType::VarWChar, Name::Length},
    Name{"CHAR", DataType::WChar, Name::Length},
    Name{"NCHAR", DataType::WChar, Name::Length},
    Name{"MEMO", DataType::LongVarWChar, Name::None},
    Name{"LONGTEXT", DataType::LongVarWChar, Name::None},
    Name{"LONGCHAR", DataType::LongVarWChar, Name::None},
    Name{"NOTE", DataType::LongVarWChar, Name::None},
    Name{"CLOB", DataType::LongVarWChar, Name::None},
    Name{"BYTE", DataType::UnsignedTinyInt, Name::None},
    Name{"TINYINT", DataType::UnsignedTinyInt, Name::None},
    Name{"SHORT", DataType::SmallInt, Name::None},
    Name{"SMALLINT", DataType::SmallInt, Name::None},
    Name{"INTEGER2", DataType::SmallInt, Name::None},
    Name{"LONG", DataType::Integer, Name::None},
    Name{"INT", DataType::Integer, Name::None},
    Name{"INTEGER", DataType::Integer, Name::None},
    Name{"INTEGER4", DataType::Integer, Name::None},
    Name{"BIGINT", DataType::BigInt, Name::None},
    Name{"SINGLE", DataType::Single, Name::None},
    Name{"REAL", DataType::Single, Name::None},
    Name{"FLOAT4", DataType::Single, Name::None},
    Name{"DOUBLE", DataType::Double, Name::None},
    Name{"FLOAT", DataType::Double, Name::None},
    Name{"FLOAT8", DataType::Double, Name::None},
    Name{"NUMBER", DataType::Double, Name::None},
    Name{"CURRENCY", DataType::Currency, Name::None},
    Name{"MONEY", DataType::Currency, Name::None},
    Name{"DECIMAL", DataType::Numeric, Name::Precision},
    Name{"NUMERIC", DataType::Numeric, Name::Precision},
    Name{"BIT", DataType::Boolean, Name::None},
    Name{"YESNO", DataType::Boolean, Name::None},
    Name{"LOGICAL", DataType::Boolean, Name::None},
    Name{"BOOLEAN", DataType::Boolean, Name::None},
    Name{"DATETIME", DataType::Date, Name::None},
    Name{"DATE", DataType::Date, Name::None},
    Name{"TIME", DataType::Date, Name::None},
    Name{"TIMESTAMP", DataType::Date, Name::None},
    Name{"BINARY", DataType::VarBinary, Name::Length},
    Name{"VARBINARY", DataType::VarBinary, Name::Length},
    Name{"LONGBINARY", DataType::LongVarBinary, Name::None},
    Name{"OLEOBJECT", DataType::LongVarBinary, Name::None},
    Name{"IMAGE", DataType::LongVarBinary, Name::None},
    Name{"BLOB", DataType::LongVarBinary, Name::None},
    Name{"GENERAL", DataType::LongVarBinary, Name::None},
    Name{"GUID", DataType::GUID, Name::None},
    Name{"UNIQUEIDENTIFIER", DataType::GUID, Name::None},
};

// Changes ASCII letters only, whatever the locale; the bytes of wider UTF-8 characters pass
// through untouched.
std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    return out;
}

// Accepts only a whole non-negative number: " 50 " gives 50, while "", "MAX", "10x" and a number
// too large for 64 bits are refused. A refused "-1" has already been written to out, so out counts
// only when the result is true.
bool parseNumber(std::string_view s, std::int64_t& out) {
    s = trimBlanks(s);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 0;
}

}  // namespace

DeclaredType mapDeclaredType(std::string_view declared) {
    DeclaredType result;
    std::string text = upper(trimBlanks(declared));
    std::string_view base = text;
    std::string_view args;
    // "DECIMAL (10,2)" splits into the name DECIMAL and the arguments "10,2"; anything after the
    // closing parenthesis is dropped. Without a closing one, the defaults are returned before the
    // name is looked up.
    if (auto open = base.find('('); open != std::string_view::npos) {
        auto close = base.find(')', open);
        if (close == std::string_view::npos)
            return result;
        args = base.substr(open + 1, close - open - 1);
        base = trimBlanks(base.substr(0, open));
    }
    auto it =
        std::find_if(kNames.begin(), kNames.end(), [&](const Name& n) { return n.name == base; });
    if (it == kNames.end())
        return result;  // any other declared type reads as text
    result.type = it->type;
    result.counter = it->name == "COUNTER" || it->name == "AUTOINCREMENT";
    std::int64_t a = 0;
    std::int64_t b = 0;
    switch (it->sizing) {
        case Name::None:
            break;
        case Name::Length:
            // VARCHAR(50) gets size 50; VARCHAR(MAX) or VARCHAR(10,2) does not parse as one number
            // and stays unbounded.
            if (!args.empty() && parseNumber(args, a))
                result.size = a;
            break;
        case Name::Precision: {
            // Without a comma the position is npos, and substr then takes all the arguments as the
            // precision. The two parts are parsed independently, so a bad precision does not
            // discard a good scale. Capping before the cast keeps a large value from wrapping: a
            // precision of 300 becomes 255, not 44.
            auto comma = args.find(',');
            if (parseNumber(args.substr(0, comma), a))
                result.precision = static_cast<std::uint8_t>(std::min<std::int64_t>(a, 255));
            if (comma != std::string_view::npos && parseNumber(args.substr(comma + 1), b))
                result.scale = static_cast<std::int8_t>(std::min<std::int64_t>(b, 127));
            break;
        }
    }
    // The runtime reports a decimal without a stated precision with its widest one.
    if (result.type == DataType::Numeric && result.precision == 0)
        result.precision = 18;
    // A currency is 19 digits with 4 decimals.
    if (result.type == DataType::Currency) {
        result.precision = 19;
        result.scale = 4;
    }
    // A fixed-length text without a length has no limit to pad or cut to: it reads as text.
    if (result.type == DataType::WChar && result.size == kUnboundedSize)
        result.type = DataType::VarWChar;
    return result;
}

}  // namespace tf::ado::sqlite
