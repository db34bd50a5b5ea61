#pragma once
// A Boolean field: shown as "True" and "False", kept in the file as 1 and 0.

#include "field.h"

namespace tf {

class TBooleanField : public TField {
public:
    TBooleanField() : TField(TFieldType::ftBoolean, 0) {}

    Variant fromStorage(const DbValueView& stored) const override;

protected:
    std::optional<Variant> convertVariant(const Variant& v) const override;
    // Any start of "False" or of "True", ignoring case: "f", "tR", "TRUE".
    Variant convertText(const std::string& text) const override;
};

}  // namespace tf
