/*
 * Maps each field type to a fixed English name. The result points to a string literal, so it stays
 * valid for the whole run and the caller must not free it.
 */
#include "field_type.h"

namespace tf {

const char* fieldTypeName(TFieldType type)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a type is added to TFieldType.
    switch (type) {
        case TFieldType::ftUnknown: return "Unknown";
        case TFieldType::ftString: return "String";
        case TFieldType::ftSmallint: return "Smallint";
        case TFieldType::ftInteger: return "Integer";
        case TFieldType::ftWord: return "Word";
        case TFieldType::ftBoolean: return "Boolean";
        case TFieldType::ftFloat: return "Float";
        case TFieldType::ftCurrency: return "Currency";
        case TFieldType::ftBCD: return "BCD";
        case TFieldType::ftDate: return "Date";
        case TFieldType::ftTime: return "Time";
        case TFieldType::ftDateTime: return "DateTime";
        case TFieldType::ftBytes: return "Bytes";
        case TFieldType::ftVarBytes: return "VarBytes";
        case TFieldType::ftAutoInc: return "AutoInc";
        case TFieldType::ftBlob: return "Blob";
        case TFieldType::ftMemo: return "Memo";
        case TFieldType::ftFixedChar: return "FixedChar";
        case TFieldType::ftWideString: return "WideString";
        case TFieldType::ftLargeint: return "Largeint";
        case TFieldType::ftVariant: return "Variant";
        case TFieldType::ftInterface: return "Interface";
        case TFieldType::ftIDispatch: return "IDispatch";
        case TFieldType::ftGuid: return "Guid";
    }
    // Reached only by a value that matches no case, such as an integer cast to the enum; it shares
    // its name with ftUnknown.
    return "Unknown";
}

}  // namespace tf
