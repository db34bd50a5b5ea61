#pragma once
// Text fields. A text longer than the field's size is cut without a message, at the last whole
// character: cutting inside a multi-byte character would leave half of it in the file.

#include "field.h"

namespace tf {

// Holds a byte string in the ANSI code page; the size counts bytes.
class TStringField : public TField {
public:
    explicit TStringField(std::int64_t size, TFieldType type = TFieldType::ftString)
        : TField(type, size) {}

    Variant fromStorage(const DbValueView& stored) const override;
    DbValue toStorage(const Variant& v) const override;

protected:
    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;

private:
    std::string cut(std::string text) const;
};

// Holds UTF-16 text; the size counts UTF-16 units, and a surrogate pair is never split.
class TWideStringField : public TField {
public:
    explicit TWideStringField(std::int64_t size) : TField(TFieldType::ftWideString, size) {}

    Variant fromStorage(const DbValueView& stored) const override;
    DbValue toStorage(const Variant& v) const override;

protected:
    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
    std::string textOf(const Variant& v) const override;

private:
    std::u16string cut(std::u16string text) const;
};

// Holds the whole text, in the ANSI code page; an empty text leaves it null.
class TMemoField : public TField {
public:
    TMemoField() : TField(TFieldType::ftMemo, 0) {}

    Variant fromStorage(const DbValueView& stored) const override;
    DbValue toStorage(const Variant& v) const override;

protected:
    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
};

}  // namespace tf
