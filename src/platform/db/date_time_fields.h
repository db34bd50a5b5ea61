#pragma once
// Date and time fields: they hold a DateTime, shown in the user's date and time format and kept
// in the file as ISO-8601 text. A date field keeps only the date, a time field only the time.

#include "field.h"

namespace tf {

class TDateTimeField : public TField {
public:
    TDateTimeField() : TField(TFieldType::ftDateTime, 0) {}

    Variant fromStorage(const DbValueView& stored) const override;
    DbValue toStorage(const Variant& v) const override;

protected:
    explicit TDateTimeField(TFieldType type) : TField(type, 0) {}

    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
    std::string textOf(const Variant& v) const override;
    // As shown, with milliseconds when the value has any.
    std::string editTextOf(const Variant& v) const override;

private:
    // The part of a value that this field holds: the date, the time of day, or both.
    DateTime heldPart(DateTime value) const;
};

class TDateField : public TDateTimeField {
public:
    TDateField() : TDateTimeField(TFieldType::ftDate) {}
};

class TTimeField : public TDateTimeField {
public:
    TTimeField() : TDateTimeField(TFieldType::ftTime) {}
};

}  // namespace tf
