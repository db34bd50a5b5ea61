/*
 * Converts date and time values between variants, typed text, display text and the database's
 * stored form. One class serves three kinds of field, and each method picks its format by
 * dataType(). Input that cannot be converted is refused, while a stored value that cannot be read
 * as a date is kept in its own kind. The text and storage methods therefore check for a DateTime
 * first and leave other values to the base class or the generic storage conversion.
 */
#include "date_time_fields.h"

#include "platform/system/codepage.h"
#include "platform/system/date_time.h"
#include "platform/system/exception.h"
#include "platform/system/locale_date.h"
#include "platform/system/locale_number.h"
#include "platform/system/text_coercion.h"
#include "platform/system/variant_conversion.h"
#include "storage.h"

namespace tf {
namespace {

// A day count that falls within years 1 to 9999.
std::optional<DateTime> fromDays(std::optional<double> days) {
    // The decoded parts are thrown away; decoding serves only as the range check.
    if (!days || !dt::decode(DateTime{*days}))
        return std::nullopt;
    return DateTime{*days};
}

}  // namespace

// Splits the day count: of 1.5 days, a date field keeps the whole day 1 and a time field the half
// day, which is noon.
DateTime TDateTimeField::heldPart(DateTime value) const {
    switch (dataType()) {
        case TFieldType::ftDate:
            return dt::datePart(value);
        case TFieldType::ftTime:
            return dt::timePart(value);
        default:
            return value;
    }
}

std::optional<Variant> TDateTimeField::convertVariant(const Variant& v) const {
    std::optional<DateTime> value;
    // Text is tried in three readings and the first that succeeds wins: the general coercion, the
    // user's date format, then a plain number taken as a day count. The number comes last so that
    // it cannot pre-empt a date.
    if (v.get<std::string>() || v.get<std::u16string>()) {
        std::string text = textOfVariant(v);
        value = coercion::dateFromText(text);
        if (!value)
            value = locale::parseDate(text);
        if (!value)
            value = fromDays(locale::parseFloat(text));
    } else if (auto d = v.get<DateTime>()) {
        value = fromDays(d->days);
    } else if (!v.get<bool>()) {
        value = fromDays(doubleOfVariant(v));
    }
    if (!value)
        return std::nullopt;
    return Variant(heldPart(*value));
}

Variant TDateTimeField::convertText(const std::string& text) const {
    // Clearing the cell stores null, so empty text never reaches the parsers, which would end in a
    // refusal.
    if (text.empty())
        return Variant::null();
    // Typed text gets one parser, the one for this kind of field, with none of convertVariant's
    // fallbacks. A refusal throws, so textValue can check a text without assigning it.
    switch (dataType()) {
        case TFieldType::ftDate:
            if (auto d = locale::parseDate(text))
                return Variant(*d);
            throw EConvertError("'" + text + "' is not a valid date");
        case TFieldType::ftTime:
            if (auto t = locale::parseTime(text))
                return Variant(*t);
            throw EConvertError("'" + text + "' is not a valid time");
        default:
            if (auto d = locale::parseDateTime(text))
                return Variant(*d);
            throw EConvertError("'" + text + "' is not a valid date and time");
    }
}

std::string TDateTimeField::textOf(const Variant& v) const {
    auto d = v.get<DateTime>();
    // A stored value that could not be read as a date is still of another kind here; the base
    // class shows it, bytes as "(BLOB)".
    if (!d)
        return TField::textOf(v);
    switch (dataType()) {
        case TFieldType::ftDate:
            return locale::dateText(*d);
        case TFieldType::ftTime:
            return locale::timeText(*d);
        default:
            return locale::dateTimeText(*d);
    }
}

std::string TDateTimeField::editTextOf(const Variant& v) const {
    auto d = v.get<DateTime>();
    if (!d)
        return TField::editTextOf(v);
    switch (dataType()) {
        case TFieldType::ftDate:
            return locale::dateText(*d);
        case TFieldType::ftTime:
            // The time and date-time forms differ from textOf's because setText must get the
            // milliseconds back. A date has none, so it shares one form.
            return locale::timeEditText(*d);
        default:
            return locale::dateTimeEditText(*d);
    }
}

Variant TDateTimeField::fromStorage(const DbValueView& stored) const {
    std::optional<DateTime> value;
    switch (stored.kind) {
        case StorageClass::Integer:
            value = dt::fromSqliteNumber(static_cast<double>(stored.integer));
            break;
        case StorageClass::Real:
            value = dt::fromSqliteNumber(stored.real);
            break;
        case StorageClass::Text: {
            // ISO text is tried first, on the stored bytes as they are; the fallback needs them
            // converted from UTF-8 to the user's code page.
            value = dt::parseIso(stored.bytes);
            // Other programs may have written the user's own format.
            if (!value)
                value = coercion::dateFromText(codepage::ansiFromUtf8(stored.bytes));
            break;
        }
        default:
            break;
    }
    if (value)
        return Variant(*value);
    // Blobs, nulls and unreadable text or numbers end here and stay as stored.
    return storage::asIs(stored);
}

DbValue TDateTimeField::toStorage(const Variant& v) const {
    auto d = v.get<DateTime>();
    // Parts are missing both for a value that is no DateTime and for one outside the range decode
    // accepts; either is written by its variant kind, not as ISO text.
    auto parts = d ? dt::decode(*d) : std::nullopt;
    if (!parts)
        return storage::ofVariant(v);
    switch (dataType()) {
        case TFieldType::ftDate:
            return DbValue::ofText(dt::isoText(*parts, dt::IsoForm::Date));
        case TFieldType::ftTime:
            return DbValue::ofText(dt::isoText(*parts, dt::IsoForm::Time));
        default:
            return DbValue::ofText(dt::isoText(*parts, dt::IsoForm::DateTime));
    }
}

}  // namespace tf
