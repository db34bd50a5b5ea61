#include "field.h"

#include "dataset.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"
#include "platform/system/number_format.h"
#include "platform/system/variant_conversion.h"
#include "storage.h"

namespace tf {

TField::TField(TFieldType type, std::int64_t size) : type_(type), size_(size) {}
TField::~TField() = default;

void TField::attach(TDataSet* dataSet, std::size_t fieldNo, std::string name, bool readOnly) {
    dataSet_ = dataSet;
    fieldNo_ = fieldNo;
    name_ = std::move(name);
    readOnly_ = readOnly;
}

Variant TField::value() const {
    return dataSet_ ? dataSet_->fieldValue(*this) : Variant::null();
}

void TField::setValue(const Variant& v) {
    Variant converted = Variant::null();
    if (!v.isEmptyOrNull()) {
        std::optional<Variant> c = convertVariant(v);
        if (!c)
            invalidValue();
        converted = std::move(*c);
    }
    dataSet_->storeFieldValue(*this, std::move(converted));
}

void TField::setText(const std::string& text) {
    // A cell left as it was is no assignment: some values have no text that reads back exactly
    // (a time finer than a millisecond, a value the file holds as another kind), and even a
    // value that does would be written in this class's storage form.
    if (Variant current = value(); !current.isEmptyOrNull() && text == editTextOf(current))
        return;
    dataSet_->storeFieldValue(*this, convertText(text));
}

std::string TField::displayText() const {
    Variant v = value();
    return v.isEmptyOrNull() ? std::string() : textOf(v);
}

std::string TField::displayTextAt(std::size_t record) const {
    Variant v = dataSet_ ? dataSet_->valueAt(record, *this) : Variant::null();
    return v.isEmptyOrNull() ? std::string() : textOf(v);
}

TField::ShownText TField::shownTextAt(std::size_t record, std::size_t maxBytes) const {
    bool cut = false;
    const Variant v = dataSet_ ? dataSet_->valueAt(record, *this, maxBytes, cut) : Variant::null();
    if (v.isEmptyOrNull())
        return {};
    // A value cut before it was read is no number, date or GUID of any length a field shows:
    // every class keeps it as the text or bytes it is. Bytes show as one word, whole.
    ShownText shown{textOf(v), cut && !v.get<Bytes>()};
    // The display text may be longer than what it was read from (a code page, a format).
    if (shown.text.size() > maxBytes) {
        shown.text.resize(codepage::wholeCharPrefix(shown.text, maxBytes));
        shown.more = true;
    }
    return shown;
}

std::string TField::editText() const {
    Variant v = value();
    return v.isEmptyOrNull() ? std::string() : editTextOf(v);
}

bool TField::isValidChar(char32_t) const {
    return true;
}

Variant TField::fromStorage(const DbValueView& stored) const {
    return storage::asIs(stored);
}

DbValue TField::toStorage(const Variant& v) const {
    return storage::ofVariant(v);
}

std::optional<Variant> TField::convertVariant(const Variant& v) const {
    return v;
}

Variant TField::convertText(const std::string& text) const {
    return Variant(text);
}

std::string TField::textOf(const Variant& v) const {
    // Bytes are no text: whatever class holds them shows that it holds some.
    if (v.get<Bytes>())
        return "(BLOB)";
    return textOfVariant(v);
}

void TField::invalidValue() const {
    throw EDatabaseError("Invalid value for field '" + displayName() + "'");
}

void TField::rangeError(double value, double lowest, double highest) const {
    throw EDatabaseError(formatGeneral(value) + " is not a valid value for field '" +
                         displayName() + "'. The allowed range is " + formatGeneral(lowest) +
                         " to " + formatGeneral(highest));
}

void TField::accessError(const char* typeName) const {
    throw EDatabaseError("Cannot access field '" + displayName() + "' as type " + typeName);
}

void TField::notValidValue(const std::string& text, const char* what) const {
    throw EDatabaseError("'" + text + "' is not a valid " + what + " value for field '" +
                         displayName() + "'");
}

}  // namespace tf
