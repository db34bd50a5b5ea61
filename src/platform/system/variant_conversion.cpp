/*
 * Turns a variant into text, an exact decimal or a double by switching on the type it holds. The
 * stored type matches the alternative each case fetches, so the pointers dereferenced there are
 * not null. The double conversion takes doubles and dates directly and goes through the decimal
 * for the rest.
 */
#include "variant_conversion.h"

#include <cmath>

#include "codepage.h"
#include "locale_date.h"
#include "number_format.h"

namespace tf {

std::string textOfVariant(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            // Empty, null and an empty string give the same text, so a caller that must tell them
            // apart has to check the type.
            return {};
        case Variant::Type::Boolean:
            return *v.get<bool>() ? "True" : "False";
        case Variant::Type::Int32:
            return std::to_string(*v.get<std::int32_t>());
        case Variant::Type::Int64:
            return std::to_string(*v.get<std::int64_t>());
        case Variant::Type::Double:
            return formatGeneral(*v.get<double>());
        case Variant::Type::Currency:
            // The stored integer has four implied decimals: 125000 stands for 12.5.
            return formatScaled(v.get<Currency>()->scaled, 4);
        case Variant::Type::Date:
            return locale::dateTimeText(*v.get<DateTime>());
        case Variant::Type::String:
            return *v.get<std::string>();
        case Variant::Type::WideString:
            return codepage::ansiFromUtf16(*v.get<std::u16string>());
        case Variant::Type::Bytes: {
            const Bytes& b = *v.get<Bytes>();
            // Bytes are copied one for one without conversion, zero bytes included.
            return std::string(b.begin(), b.end());
        }
    }
    return {};
}

std::optional<Decimal> numberOfVariant(const Variant& v) {
    auto whole = [](std::int64_t i) { return decimalOfScaled(i, 0); };
    switch (v.type()) {
        case Variant::Type::Boolean:
            return whole(*v.get<bool>() ? -1 : 0);
        case Variant::Type::Int32:
            return whole(*v.get<std::int32_t>());
        case Variant::Type::Int64:
            return whole(*v.get<std::int64_t>());
        case Variant::Type::Currency:
            return decimalOfScaled(v.get<Currency>()->scaled, 4);
        case Variant::Type::Double:
            // Infinities and NaN have no decimal form.
            if (!std::isfinite(*v.get<double>()))
                return std::nullopt;
            return shortestDecimal(*v.get<double>());
        case Variant::Type::Date:
            if (!std::isfinite(v.get<DateTime>()->days))
                return std::nullopt;
            return shortestDecimal(v.get<DateTime>()->days);
        // An empty variant ends here too: it gives nullopt, not zero.
        default:
            return std::nullopt;
    }
}

std::optional<double> doubleOfVariant(const Variant& v) {
    // Returned as stored, so an infinity or NaN passes through here although numberOfVariant
    // refuses it; the same holds for a date's day count.
    if (auto d = v.get<double>())
        return *d;
    if (auto d = v.get<DateTime>())
        return d->days;
    auto n = numberOfVariant(v);
    return n ? toDouble(*n) : std::nullopt;
}

}  // namespace tf
