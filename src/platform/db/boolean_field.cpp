/*
 * Turns assigned, typed and stored values into a Boolean, each by its own rule. Text in a Variant
 * must satisfy booleanFromText, typed text may be shortened, and stored text must be a whole word
 * unless it yields a number. Any number but zero is true.
 */
#include "boolean_field.h"

#include "platform/system/ascii.h"
#include "platform/system/text_coercion.h"
#include "platform/system/variant_conversion.h"
#include "storage.h"

namespace tf {
namespace {

bool startsWord(const std::string& text, std::string_view word) {
    // "Tr" is compared with the first two letters of "True". Empty text would match every word, so
    // convertText deals with it first.
    return text.size() <= word.size() && equalsIgnoringAsciiCase(text, word.substr(0, text.size()));
}

}  // namespace

std::optional<Variant> TBooleanField::convertVariant(const Variant& v) const {
    if (v.get<std::string>() || v.get<std::u16string>()) {
        // No second try: a text that is not a Boolean here is refused.
        if (auto b = coercion::booleanFromText(textOfVariant(v)))
            return Variant(*b);
        return std::nullopt;
    }
    if (auto b = v.get<bool>())
        return Variant(*b);
    auto number = numberOfVariant(v);
    if (!number)
        return std::nullopt;
    return Variant(!number->isZero());
}

Variant TBooleanField::convertText(const std::string& text) const {
    if (text.empty())
        return Variant::null();
    if (startsWord(text, "False"))
        return Variant(false);
    if (startsWord(text, "True"))
        return Variant(true);
    notValidValue(text, "boolean");
}

Variant TBooleanField::fromStorage(const DbValueView& stored) const {
    if (stored.isNull())
        return Variant::null();
    if (auto number = storage::numberOf(stored))
        return Variant(!number->isZero());
    std::string text = storage::utf8TextOf(stored);
    if (equalsIgnoringAsciiCase(text, "true"))
        return Variant(true);
    if (equalsIgnoringAsciiCase(text, "false"))
        return Variant(false);
    // A stored value that is neither number nor word is kept, not refused.
    return storage::asIs(stored);
}

}  // namespace tf
