#pragma once

namespace tf {

// The kind of value a field holds.
enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
};

const char* fieldTypeName(TFieldType type);

}  // namespace tf
