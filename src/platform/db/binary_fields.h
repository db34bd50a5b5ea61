#pragma once
// Fields whose conversions the program does not depend on: byte arrays, blobs, GUIDs, variants
// and interfaces. They read, show and keep their values; nothing they are given crashes.

#include "field.h"

namespace tf {

// A byte array, shown as "(BLOB)"; the size counts bytes (0 = no limit) and a longer value is cut.
class TBytesField : public TField {
public:
    explicit TBytesField(std::int64_t size, TFieldType type = TFieldType::ftBytes)
        : TField(type, size) {}

    Variant fromStorage(const DbValueView& stored) const override;

protected:
    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
};

class TVarBytesField : public TBytesField {
public:
    explicit TVarBytesField(std::int64_t size) : TBytesField(size, TFieldType::ftVarBytes) {}
};

class TBlobField : public TBytesField {
public:
    TBlobField() : TBytesField(0, TFieldType::ftBlob) {}
};

// Holds a GUID as its text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
class TGuidField : public TField {
public:
    TGuidField() : TField(TFieldType::ftGuid, 38) {}

    Variant fromStorage(const DbValueView& stored) const override;

protected:
    std::optional<Variant> convertVariant(const Variant& v) const override;
    Variant convertText(const std::string& text) const override;
};

// Holds whatever it is given or the file holds.
class TVariantField : public TField {
public:
    TVariantField() : TField(TFieldType::ftVariant, 0) {}
};

class TInterfaceField : public TField {
public:
    TInterfaceField() : TField(TFieldType::ftInterface, 0) {}
};

class TIDispatchField : public TField {
public:
    TIDispatchField() : TField(TFieldType::ftIDispatch, 0) {}
};

}  // namespace tf
