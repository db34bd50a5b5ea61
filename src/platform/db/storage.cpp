/*
 * Translates between variants and the storage classes of the database file. For reading, a field
 * picks the view it needs: asIs keeps the stored class, numberOf extracts a decimal, and
 * utf8TextOf gives text. For writing, ofVariant chooses the class from the variant's type and
 * leaves fixed-point values to ofCurrency. The functions share no state, and the bytes of a view
 * are copied into the text or byte results.
 */
#include "storage.h"

#include <charconv>
#include <cmath>

#include "platform/system/codepage.h"
#include "platform/system/date_time.h"

namespace tf::storage {
namespace {

// Without a format argument, to_chars writes the shortest digits that read back as the same
// double, so 0.1 gives "0.1". The text does not depend on the locale.
std::string shortestText(double d) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace

Variant asIs(const DbValueView& v) {
    switch (v.kind) {
        case StorageClass::Null:
            return Variant::null();
        case StorageClass::Integer:
            return Variant(v.integer);
        case StorageClass::Real:
            return Variant(v.real);
        case StorageClass::Text:
            return Variant(codepage::ansiFromUtf8(v.bytes));
        case StorageClass::Blob:
            return Variant(Bytes(v.bytes.begin(), v.bytes.end()));
    }
    return Variant::null();
}

DbValue ofCurrency(Currency c) {
    // A scaled 120000 is stored as INTEGER 12; 125000 leaves a remainder of 5000 and goes on.
    if (c.scaled % 10000 == 0)
        return DbValue::ofInteger(c.scaled / 10000);
    std::string exact = plainDecimalText(c.scaled, 4);
    auto decimal = parsePlainDecimal(exact);
    if (auto d = toDouble(*decimal)) {
        // The round trip decides. 12.5 comes back as 125000 and is stored as REAL, but near
        // 922337203685477.5807 neighbouring doubles lie 0.125 apart, so the last decimals do not
        // survive and the exact text is kept.
        if (scaledInteger(shortestDecimal(*d), 4) == c.scaled)
            return DbValue::ofReal(*d);
    }
    return DbValue::ofBlob(std::move(exact));
}

DbValue ofVariant(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            return DbValue::null();
        case Variant::Type::Boolean:
            return DbValue::ofInteger(*v.get<bool>() ? 1 : 0);
        case Variant::Type::Int32:
            return DbValue::ofInteger(*v.get<std::int32_t>());
        case Variant::Type::Int64:
            return DbValue::ofInteger(*v.get<std::int64_t>());
        case Variant::Type::Double:
            return DbValue::ofReal(*v.get<double>());
        case Variant::Type::Currency:
            return ofCurrency(*v.get<Currency>());
        case Variant::Type::Date: {
            // A date that cannot be split into parts is still stored, as its raw day count,
            // instead of being dropped.
            auto parts = dt::decode(*v.get<DateTime>());
            if (!parts)
                return DbValue::ofReal(v.get<DateTime>()->days);
            return DbValue::ofText(dt::isoText(*parts, dt::IsoForm::DateTime));
        }
        case Variant::Type::String:
            return DbValue::ofText(codepage::utf8FromAnsi(*v.get<std::string>()));
        case Variant::Type::WideString:
            return DbValue::ofText(codepage::utf8FromUtf16(*v.get<std::u16string>()));
        case Variant::Type::Bytes: {
            const Bytes& b = *v.get<Bytes>();
            return DbValue::ofBlob(std::string(b.begin(), b.end()));
        }
    }
    return DbValue::null();
}

std::optional<Decimal> numberOf(const DbValueView& v) {
    switch (v.kind) {
        case StorageClass::Integer:
            return decimalOfScaled(v.integer, 0);
        case StorageClass::Real:
            // Infinity and NaN have no decimal digits, so they count as no number.
            if (!std::isfinite(v.real))
                return std::nullopt;
            return shortestDecimal(v.real);
        case StorageClass::Text:
        case StorageClass::Blob:
            // BLOB is parsed like TEXT because ofCurrency writes exact decimals as a BLOB; without
            // this case those amounts would not read back as numbers.
            return parsePlainDecimal(v.bytes);
        case StorageClass::Null:
            break;
    }
    return std::nullopt;
}

std::string utf8TextOf(const DbValueView& v) {
    switch (v.kind) {
        case StorageClass::Null:
            return {};
        case StorageClass::Integer:
            return std::to_string(v.integer);
        case StorageClass::Real:
            return shortestText(v.real);
        case StorageClass::Text:
        // The bytes of a BLOB are passed on unchanged, with no test that they are UTF-8.
        case StorageClass::Blob:
            return std::string(v.bytes);
    }
    return {};
}

}  // namespace tf::storage
