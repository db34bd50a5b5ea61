/*
 * Converts whole numbers between variants, typed text and stored values. In the 32-bit classes
 * every assigned or typed number ends in checked(), which applies the range of the class; one
 * outside int32 is turned away before that as not convertible or not valid. Stored values skip the
 * range test, so a TSmallintField reads a stored 70000 as it is. TLargeintField shares the
 * character test and the storage reader, but has no range of its own.
 */
#include "integer_fields.h"

#include <limits>

#include "platform/system/locale_number.h"
#include "platform/system/text_coercion.h"
#include "platform/system/variant_conversion.h"
#include "storage.h"

namespace tf {
namespace {

bool fitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

bool isIntegerChar(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == U'+' || c == U'-';
}

// A whole number from any storage class; what is not one is kept as the file holds it.
Variant wholeFromStorage(const DbValueView& stored, bool narrow) {
    if (stored.isNull())
        return Variant::null();
    // Digits carry no trailing zeros, so a negative exponent means a fraction.
    auto number = storage::numberOf(stored);
    // 12.5 is 125 with exponent -1 and is left alone as a fraction; 300 is 3 with exponent 2 and
    // counts as whole.
    auto whole = number && number->exponent >= 0 ? scaledInteger(*number, 0) : std::nullopt;
    if (whole) {
        // A value too big for int32 stays whole: 3000000000 reaches even a 32-bit field as an
        // int64 variant.
        if (narrow && fitsInt32(*whole))
            return Variant(static_cast<std::int32_t>(*whole));
        return Variant(*whole);
    }
    if (stored.kind == StorageClass::Real)
        return Variant(stored.real);
    return storage::asIs(stored);
}

}  // namespace

// ---- TIntegerField and its kin

Variant TIntegerField::checked(std::int64_t value) const {
    // The test must come before the cast. Both limits are int32, so a value that passes cannot
    // lose bits; 70000 in a TWordField fails against 65535.
    if (value < min_ || value > max_)
        rangeError(static_cast<double>(value), min_, max_);
    return Variant(static_cast<std::int32_t>(value));
}

std::optional<Variant> TIntegerField::convertVariant(const Variant& v) const {
    if (auto s = v.get<std::string>()) {
        if (auto i = coercion::int32FromText(*s))
            return checked(*i);
        // parseInteger yields 64 bits, so the result is tested before it counts as a candidate for
        // this field.
        if (auto i = locale::parseInteger(*s); i && fitsInt32(*i))
            return checked(*i);
        return std::nullopt;
    }
    // Wide text is turned into a byte string and sent through this method again, where the branch
    // above takes it; the recursion is one level deep.
    if (v.get<std::u16string>())
        return convertVariant(Variant(TField::textOf(v)));
    auto number = numberOfVariant(v);
    auto whole = number ? scaledInteger(*number, 0) : std::nullopt;
    if (!whole || !fitsInt32(*whole))
        return std::nullopt;
    return checked(*whole);
}

Variant TIntegerField::convertText(const std::string& text) const {
    if (text.empty())
        return Variant::null();
    auto i = locale::parseInteger(text);
    if (!i || !fitsInt32(*i))
        notValidValue(text, "integer");
    return checked(*i);
}

bool TIntegerField::isValidChar(char32_t c) const {
    return isIntegerChar(c);
}

Variant TIntegerField::fromStorage(const DbValueView& stored) const {
    return wholeFromStorage(stored, true);
}

// ---- TLargeintField

std::optional<Variant> TLargeintField::convertVariant(const Variant&) const {
    // accessError must not return, since there is no value to give back after it.
    accessError("Variant");
}

Variant TLargeintField::convertText(const std::string& text) const {
    if (text.empty())
        return Variant::null();
    // The parser's full 64-bit result is kept, so there is no further range step here.
    auto i = locale::parseInteger(text);
    if (!i)
        notValidValue(text, "integer");
    return Variant(*i);
}

bool TLargeintField::isValidChar(char32_t c) const {
    return isIntegerChar(c);
}

Variant TLargeintField::fromStorage(const DbValueView& stored) const {
    return wholeFromStorage(stored, false);
}

}  // namespace tf
