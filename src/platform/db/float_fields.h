#pragma once
// Fields of numbers with decimals: TFloatField and TCurrencyField hold a double, TBCDField a
// fixed-point value with four decimals (Currency), exact to the last digit.

#include "field.h"

namespace tf {

class TFloatField : public TField {
public:
    TFloatField() : TField(TFieldType::ftFloat, 0) {}

    bool isValidChar(char32_t c) const override;
    Variant fromStorage(const DbValueView& stored) const override;

protected:
    explicit TFloatField(TFieldType type) : TField(type, 0) {}

    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
    // Shown with 15 significant digits; edited with every digit the double needs.
    std::string textOf(const Variant& v) const override;
    std::string editTextOf(const Variant& v) const override;
};

// A float shown as an amount of money in the user's format; its cell editor shows the plain
// number.
class TCurrencyField : public TFloatField {
public:
    TCurrencyField() : TFloatField(TFieldType::ftCurrency) {}

protected:
    std::string textOf(const Variant& v) const override;
};

// The size is the column's scale; the value always has four decimals.
class TBCDField : public TField {
public:
    TBCDField(std::uint8_t precision, std::int64_t scale)
        : TField(TFieldType::ftBCD, scale), precision_(precision) {}
    std::uint8_t precision() const { return precision_; }

    bool isValidChar(char32_t c) const override;
    Variant fromStorage(const DbValueView& stored) const override;

protected:
    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
    std::string textOf(const Variant& v) const override;

private:
    std::uint8_t precision_;
};

}  // namespace tf
