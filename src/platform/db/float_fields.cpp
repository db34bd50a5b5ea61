/*
 * Converts decimal numbers between variants, typed text, displayed text and stored values.
 * Assignment goes through convertVariant, which answers nullopt for what it cannot take; typing
 * goes through convertText, which reports bad text itself and turns empty text into null. Reading
 * from storage refuses nothing: a value that is no number comes back through storage::asIs in its
 * own type. That is why the text methods test the variant's type before formatting and otherwise
 * pass it to the base class.
 */
#include "float_fields.h"

#include <cmath>

#include "platform/system/codepage.h"
#include "platform/system/locale_number.h"
#include "platform/system/locale_settings.h"
#include "platform/system/number_format.h"
#include "platform/system/text_coercion.h"
#include "platform/system/variant_conversion.h"
#include "storage.h"

namespace tf {
namespace {

// Tests one character without its neighbours, so "1-e" passes here and is left for convertText to
// judge. The decimal separator is read from the settings on every call, and only its first UTF-16
// unit is compared.
bool isNumberChar(char32_t c) {
    if ((c >= U'0' && c <= U'9') || c == U'+' || c == U'-' || c == U'E' || c == U'e')
        return true;
    std::u16string separator = codepage::utf16FromAnsi(locale::numberSettings().decimalSeparator);
    return !separator.empty() && c == separator.front();
}

bool isText(const Variant& v) {
    return v.get<std::string>() || v.get<std::u16string>();
}

}  // namespace

// ---- TFloatField, TCurrencyField

std::optional<Variant> TFloatField::convertVariant(const Variant& v) const {
    if (isText(v)) {
        std::string text = textOfVariant(v);
        // The order matters for text that both parsers accept: the coercion rules win, and the
        // locale's format is tried only after they fail.
        if (auto d = coercion::doubleFromText(text))
            return Variant(*d);
        if (auto d = locale::parseFloat(text))
            return Variant(*d);
        return std::nullopt;
    }
    auto d = doubleOfVariant(v);
    // Infinity and NaN are refused here along with values that have no number.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    return Variant(*d);
}

Variant TFloatField::convertText(const std::string& text) const {
    if (text.empty())
        return Variant::null();
    auto d = locale::parseFloat(text);
    // notValidValue must not return, because the next line dereferences d.
    if (!d)
        notValidValue(text, "floating point");
    return Variant(*d);
}

std::string TFloatField::textOf(const Variant& v) const {
    if (auto d = v.get<double>())
        return formatGeneral(*d);
    return TField::textOf(v);
}

std::string TFloatField::editTextOf(const Variant& v) const {
    if (auto d = v.get<double>())
        return formatExact(*d);
    return TField::editTextOf(v);
}

bool TFloatField::isValidChar(char32_t c) const {
    return isNumberChar(c);
}

Variant TFloatField::fromStorage(const DbValueView& stored) const {
    // A REAL is taken directly, with no detour through decimal digits. Other classes go through
    // numberOf, so TEXT "12.50" becomes 12.5.
    if (stored.kind == StorageClass::Real)
        return Variant(stored.real);
    auto number = storage::numberOf(stored);
    if (auto d = number ? toDouble(*number) : std::nullopt)
        return Variant(*d);
    return storage::asIs(stored);
}

std::string TCurrencyField::textOf(const Variant& v) const {
    // Only a double is shown as money; anything else that storage handed over takes the float
    // field's path.
    if (auto d = v.get<double>())
        return locale::moneyText(*d);
    return TFloatField::textOf(v);
}

// ---- TBCDField

std::optional<Variant> TBCDField::convertVariant(const Variant& v) const {
    if (isText(v)) {
        std::string text = textOfVariant(v);
        if (auto c = coercion::currencyFromText(text))
            return Variant(*c);
        if (auto c = locale::parseCurrency(text))
            return Variant(*c);
        return std::nullopt;
    }
    auto number = numberOfVariant(v);
    // The value is held as a count of ten-thousandths: 12.5 becomes 125000.
    auto scaled = number ? scaledInteger(*number, 4) : std::nullopt;
    if (!scaled)
        return std::nullopt;
    return Variant(Currency{*scaled});
}

Variant TBCDField::convertText(const std::string& text) const {
    if (text.empty())
        return Variant::null();
    auto c = locale::parseCurrency(text);
    if (!c)
        notValidValue(text, "floating point");
    return Variant(*c);
}

std::string TBCDField::textOf(const Variant& v) const {
    if (auto c = v.get<Currency>())
        return formatScaled(c->scaled, 4);
    return TField::textOf(v);
}

bool TBCDField::isValidChar(char32_t c) const {
    return isNumberChar(c);
}

Variant TBCDField::fromStorage(const DbValueView& stored) const {
    auto number = storage::numberOf(stored);
    // Goes through decimal digits for every storage class, so the exact text that
    // storage::ofCurrency writes as a BLOB is read without passing through a double.
    if (auto scaled = number ? scaledInteger(*number, 4) : std::nullopt)
        return Variant(Currency{*scaled});
    return storage::asIs(stored);
}

}  // namespace tf
