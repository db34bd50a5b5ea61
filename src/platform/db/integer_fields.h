#pragma once
// Whole-number fields. The 32-bit classes hold an int32 and test it against their range; the
// 64-bit class holds an int64 and takes no variant.

#include "field.h"

namespace tf {

class TIntegerField : public TField {
public:
    TIntegerField() : TIntegerField(TFieldType::ftInteger, -2147483647 - 1, 2147483647) {}

    std::int32_t minValue() const { return min_; }
    std::int32_t maxValue() const { return max_; }

    bool isValidChar(char32_t c) const override;
    Variant fromStorage(const DbValueView& stored) const override;

protected:
    TIntegerField(TFieldType type, std::int32_t min, std::int32_t max)
        : TField(type, 0), min_(min), max_(max) {}

    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;

private:
    Variant checked(std::int64_t value) const;

    std::int32_t min_;
    std::int32_t max_;
};

class TSmallintField : public TIntegerField {
public:
    TSmallintField() : TIntegerField(TFieldType::ftSmallint, -32768, 32767) {}
};

class TWordField : public TIntegerField {
public:
    TWordField() : TIntegerField(TFieldType::ftWord, 0, 65535) {}
};

class TAutoIncField : public TIntegerField {
public:
    TAutoIncField() : TIntegerField(TFieldType::ftAutoInc, -2147483647 - 1, 2147483647) {}
};

class TLargeintField : public TField {
public:
    TLargeintField() : TField(TFieldType::ftLargeint, 0) {}

    bool isValidChar(char32_t c) const override;
    Variant fromStorage(const DbValueView& stored) const override;

protected:
    // Always refused: "Cannot access field '%s' as type Variant".
    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
};

}  // namespace tf
