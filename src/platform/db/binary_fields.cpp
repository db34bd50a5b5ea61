/*
 * Converts values for byte array and GUID fields in two directions. fromStorage turns what the
 * file holds into a Variant and hands a value it cannot interpret to storage::asIs, while
 * convertVariant and convertText take what is assigned and may refuse it. Both directions give a
 * recognised GUID the same braced upper-case text.
 */
#include "binary_fields.h"

#include <cstdio>

#include "platform/system/ascii.h"
#include "platform/system/codepage.h"
#include "storage.h"

namespace tf {
namespace {

// The canonical text of a GUID written with or without braces; nullopt when it is none.
std::optional<std::string> guidText(std::string_view s) {
    // With a brace on one side only, the text keeps its 37 characters and fails the length check.
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36)
        return std::nullopt;
    std::string out = "{";
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : hexDigitValue(s[i]) < 0)
            return std::nullopt;
        out.push_back(s[i] >= 'a' && s[i] <= 'f' ? static_cast<char>(s[i] - 32) : s[i]);
    }
    return out + "}";
}

// Sixteen bytes in the order the text shows them.
std::string guidOfBytes(std::string_view b) {
    std::string out = "{";
    char hex[3];
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out.push_back('-');
        // Without the cast, a byte such as 0xFF could be negative and print as FFFFFFFF, which hex
        // would cut to "FF" only by luck of its digits.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(b[i]));
        out += hex;
    }
    return out + "}";
}

}  // namespace

// ---- TBytesField and its kin

std::optional<Variant> TBytesField::convertVariant(const Variant& v) const {
    Bytes bytes;
    if (auto b = v.get<Bytes>())
        bytes = *b;
    else if (auto s = v.get<std::string>())
        bytes.assign(s->begin(), s->end());
    else
        return std::nullopt;
    if (size() > 0 && bytes.size() > static_cast<std::size_t>(size()))
        bytes.resize(static_cast<std::size_t>(size()));
    return Variant(std::move(bytes));
}

Variant TBytesField::convertText(const std::string& text) const {
    if (text.empty())
        return Variant::null();
    // The string branch of convertVariant always returns a value, so the optional is dereferenced
    // unchecked.
    return *convertVariant(Variant(text));
}

Variant TBytesField::fromStorage(const DbValueView& stored) const {
    // Stored text becomes bytes at its full length; the size limit applies to assigned values
    // alone.
    if (stored.kind == StorageClass::Text)
        return Variant(Bytes(stored.bytes.begin(), stored.bytes.end()));
    return storage::asIs(stored);
}

// ---- TGuidField

std::optional<Variant> TGuidField::convertVariant(const Variant& v) const {
    std::string text;
    if (auto s = v.get<std::string>())
        text = *s;
    else if (auto w = v.get<std::u16string>())
        text = codepage::ansiFromUtf16(*w);
    else
        return std::nullopt;
    auto guid = guidText(text);
    return guid ? std::optional<Variant>(Variant(*guid)) : std::nullopt;
}

Variant TGuidField::convertText(const std::string& text) const {
    if (text.empty())
        return Variant::null();
    auto v = convertVariant(Variant(text));
    // The dereference below relies on invalidValue not returning.
    if (!v)
        invalidValue();
    return *v;
}

Variant TGuidField::fromStorage(const DbValueView& stored) const {
    if (stored.kind == StorageClass::Blob && stored.bytes.size() == 16)
        return Variant(guidOfBytes(stored.bytes));
    if (stored.kind == StorageClass::Text)
        if (auto guid = guidText(stored.bytes))
            return Variant(*guid);
    return storage::asIs(stored);
}

}  // namespace tf
