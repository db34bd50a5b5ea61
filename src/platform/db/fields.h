#pragma once
// The field classes, one per kind of column. Each converts values its own way (see field.h).

#include <cstdint>

#include "field.h"

namespace tf {

class TStringField : public TField {
public:
    explicit TStringField(std::int64_t size, TFieldType type = TFieldType::ftString) : TField(type, size) {}
};

class TWideStringField : public TField {
public:
    explicit TWideStringField(std::int64_t size) : TField(TFieldType::ftWideString, size) {}
};

class TMemoField : public TField {
public:
    TMemoField() : TField(TFieldType::ftMemo, 0) {}
};

class TSmallintField : public TField {
public:
    TSmallintField() : TField(TFieldType::ftSmallint, 0) {}
};

class TIntegerField : public TField {
public:
    TIntegerField() : TField(TFieldType::ftInteger, 0) {}

protected:
    explicit TIntegerField(TFieldType type) : TField(type, 0) {}
};

class TWordField : public TField {
public:
    TWordField() : TField(TFieldType::ftWord, 0) {}
};

class TAutoIncField : public TIntegerField {
public:
    TAutoIncField() : TIntegerField(TFieldType::ftAutoInc) {}
};

class TLargeintField : public TField {
public:
    TLargeintField() : TField(TFieldType::ftLargeint, 0) {}
};

class TFloatField : public TField {
public:
    TFloatField() : TField(TFieldType::ftFloat, 0) {}

protected:
    explicit TFloatField(TFieldType type) : TField(type, 0) {}
};

class TCurrencyField : public TFloatField {
public:
    TCurrencyField() : TFloatField(TFieldType::ftCurrency) {}
};

class TBCDField : public TField {
public:
    TBCDField(std::uint8_t precision, std::int64_t scale) : TField(TFieldType::ftBCD, scale), precision_(precision) {}
    std::uint8_t precision() const { return precision_; }

private:
    std::uint8_t precision_;
};

class TBooleanField : public TField {
public:
    TBooleanField() : TField(TFieldType::ftBoolean, 0) {}
};

class TDateTimeField : public TField {
public:
    TDateTimeField() : TField(TFieldType::ftDateTime, 0) {}

protected:
    explicit TDateTimeField(TFieldType type) : TField(type, 0) {}
};

class TDateField : public TDateTimeField {
public:
    TDateField() : TDateTimeField(TFieldType::ftDate) {}
};

class TTimeField : public TDateTimeField {
public:
    TTimeField() : TDateTimeField(TFieldType::ftTime) {}
};

class TBytesField : public TField {
public:
    explicit TBytesField(std::int64_t size, TFieldType type = TFieldType::ftBytes) : TField(type, size) {}
};

class TVarBytesField : public TBytesField {
public:
    explicit TVarBytesField(std::int64_t size) : TBytesField(size, TFieldType::ftVarBytes) {}
};

class TBlobField : public TField {
public:
    TBlobField() : TField(TFieldType::ftBlob, 0) {}
};

class TGuidField : public TField {
public:
    TGuidField() : TField(TFieldType::ftGuid, 38) {}
};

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
