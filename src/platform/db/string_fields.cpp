/*
 * Moves text between the fields' variants, in ANSI or UTF-16, and the UTF-8 of the file. In the
 * two sized classes assigned and typed text passes through cut(), while fromStorage does not cut,
 * so a longer stored text is read whole. TStringField and TMemoField share the two ANSI storage
 * helpers. They differ on empty text: the string field keeps it as a value, the memo turns it into
 * null.
 */
#include "string_fields.h"

#include "platform/system/codepage.h"
#include "platform/system/variant_conversion.h"
#include "storage.h"

namespace tf {
namespace {

// TStringField and TMemoField keep ANSI text; the file holds it as UTF-8.
Variant ansiFromStorage(const DbValueView& stored) {
    // utf8TextOf gives an empty string for NULL, so without this test a null would be read as an
    // empty text.
    if (stored.isNull())
        return Variant::null();
    return Variant(codepage::ansiFromUtf8(storage::utf8TextOf(stored)));
}

DbValue ansiToStorage(const Variant& v) {
    // Null has to be caught before the conversion, because everything after it is written as TEXT.
    if (v.isEmptyOrNull())
        return DbValue::null();
    return DbValue::ofText(codepage::utf8FromAnsi(textOfVariant(v)));
}

}  // namespace

// ---- TStringField

std::string TStringField::cut(std::string text) const {
    // A size of zero or less means no limit. Otherwise the size is a byte count: with a size of 3,
    // two double-byte characters are cut to the first one.
    if (size() > 0)
        text.resize(codepage::wholeCharPrefix(text, static_cast<std::size_t>(size())));
    return text;
}

std::optional<Variant> TStringField::convertVariant(const Variant& v) const {
    return Variant(cut(textOfVariant(v)));
}

Variant TStringField::convertText(const std::string& text) const {
    return Variant(cut(text));
}

Variant TStringField::fromStorage(const DbValueView& stored) const {
    return ansiFromStorage(stored);
}

DbValue TStringField::toStorage(const Variant& v) const {
    return ansiToStorage(v);
}

// ---- TWideStringField

std::u16string TWideStringField::cut(std::u16string text) const {
    // A negative size would wrap to a huge limit here, but the test below returns before the limit
    // is used.
    auto limit = static_cast<std::size_t>(size());
    if (size() <= 0 || text.size() <= limit)
        return text;
    // Keep a surrogate pair whole: drop its first half when the second would be cut off.
    if (limit > 0 && text[limit - 1] >= 0xD800 && text[limit - 1] <= 0xDBFF)
        --limit;
    // With a limit of 3 and the units 'a', 'b', 0xD83D, 0xDE00, the third unit is a first half, so
    // two units remain.
    text.resize(limit);
    return text;
}

std::optional<Variant> TWideStringField::convertVariant(const Variant& v) const {
    // Wide text is cut as it is; a detour through the ANSI code page could lose characters that
    // page does not have.
    if (auto w = v.get<std::u16string>())
        return Variant(cut(*w));
    return Variant(cut(codepage::utf16FromAnsi(textOfVariant(v))));
}

Variant TWideStringField::convertText(const std::string& text) const {
    return Variant(cut(codepage::utf16FromAnsi(text)));
}

std::string TWideStringField::textOf(const Variant& v) const {
    if (auto w = v.get<std::u16string>())
        return codepage::ansiFromUtf16(*w);
    return TField::textOf(v);
}

Variant TWideStringField::fromStorage(const DbValueView& stored) const {
    if (stored.isNull())
        return Variant::null();
    return Variant(codepage::utf16FromUtf8(storage::utf8TextOf(stored)));
}

DbValue TWideStringField::toStorage(const Variant& v) const {
    if (auto w = v.get<std::u16string>())
        return DbValue::ofText(codepage::utf8FromUtf16(*w));
    // Takes what is not wide text, null included, which ofVariant stores as NULL.
    return storage::ofVariant(v);
}

// ---- TMemoField

std::optional<Variant> TMemoField::convertVariant(const Variant& v) const {
    // Shares convertText so that an assigned empty text becomes null just as a typed one does.
    return convertText(textOfVariant(v));
}

Variant TMemoField::convertText(const std::string& text) const {
    return text.empty() ? Variant::null() : Variant(text);
}

Variant TMemoField::fromStorage(const DbValueView& stored) const {
    return ansiFromStorage(stored);
}

DbValue TMemoField::toStorage(const Variant& v) const {
    return ansiToStorage(v);
}

}  // namespace tf
