#include "field.h"

#include <cstdio>

#include "dataset.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"

namespace tf {

TField::TField(TFieldType type, std::int64_t size) : type_(type), size_(size) {}
TField::~TField() = default;

void TField::attach(TDataSet* dataSet, std::size_t fieldNo, std::string name, bool readOnly)
{
    dataSet_ = dataSet;
    fieldNo_ = fieldNo;
    name_ = std::move(name);
    readOnly_ = readOnly;
}

Variant TField::value() const { return dataSet_ ? dataSet_->fieldValue(*this) : Variant::null(); }

void TField::setValue(const Variant& v)
{
    Variant converted = v.isEmptyOrNull() ? Variant::null() : convertVariant(v);
    dataSet_->storeFieldValue(*this, std::move(converted));
}

void TField::setText(const std::string& text) { dataSet_->storeFieldValue(*this, convertText(text)); }

std::string TField::displayText() const
{
    Variant v = value();
    return v.isEmptyOrNull() ? std::string() : textOf(v);
}

std::string TField::displayTextAt(std::size_t record) const
{
    Variant v = dataSet_ ? dataSet_->valueAt(record, *this) : Variant::null();
    return v.isEmptyOrNull() ? std::string() : textOf(v);
}

Variant TField::fromStorage(const DbValueView& stored) const
{
    switch (stored.kind) {
        case StorageClass::Null:
            return Variant::null();
        case StorageClass::Integer:
            return Variant(stored.integer);
        case StorageClass::Real:
            return Variant(stored.real);
        case StorageClass::Text:
            return Variant(codepage::ansiFromUtf8(stored.bytes));
        case StorageClass::Blob:
            return Variant(Bytes(stored.bytes.begin(), stored.bytes.end()));
    }
    return Variant::null();
}

DbValue TField::toStorage(const Variant& v) const
{
    if (auto s = v.get<std::string>())
        return DbValue::ofText(codepage::utf8FromAnsi(*s));
    if (auto w = v.get<std::u16string>())
        return DbValue::ofText(codepage::utf8FromUtf16(*w));
    if (auto i = v.get<std::int64_t>())
        return DbValue::ofInteger(*i);
    if (auto i = v.get<std::int32_t>())
        return DbValue::ofInteger(*i);
    if (auto d = v.get<double>())
        return DbValue::ofReal(*d);
    if (auto b = v.get<bool>())
        return DbValue::ofInteger(*b ? 1 : 0);
    if (auto b = v.get<Bytes>())
        return DbValue::ofBlob(std::string(b->begin(), b->end()));
    return DbValue::null();
}

Variant TField::convertVariant(const Variant& v) const { return v; }
Variant TField::convertText(const std::string& text) const { return Variant(text); }

std::string TField::textOf(const Variant& v) const
{
    if (auto s = v.get<std::string>())
        return *s;
    if (auto w = v.get<std::u16string>())
        return codepage::ansiFromUtf16(*w);
    if (auto i = v.get<std::int64_t>())
        return std::to_string(*i);
    if (auto i = v.get<std::int32_t>())
        return std::to_string(*i);
    if (auto d = v.get<double>()) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", *d);
        return buffer;
    }
    if (auto b = v.get<bool>())
        return *b ? "True" : "False";
    return {};
}

}  // namespace tf
