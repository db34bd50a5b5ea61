/*
 * Four stateless lookups that turn a field's data type, and for text its size, into grid layout
 * and editing rules. Each one switches on dataType() and ends in a default branch, so a type that
 * is not listed gets width 10, left alignment, an editable cell and no length limit. A new type
 * that needs anything else has to be added to each switch separately.
 */
#include "field_display.h"

#include <algorithm>

namespace tf {
namespace {
// A text column without a size of its own still needs a width.
constexpr int kUnsizedTextWidth = 20;
}  // namespace

int displayWidth(const TField& field) {
    // The size is 64 bits wide, so it is clamped to 0..65536 before it is narrowed: 100000 gives
    // 65536, and a negative size gives 0, which ends as kUnsizedTextWidth.
    const auto size = static_cast<int>(std::clamp<std::int64_t>(field.size(), 0, 1 << 16));
    switch (field.dataType()) {
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftWideString:
            return size > 0 ? size : kUnsizedTextWidth;
        case TFieldType::ftSmallint:
            // Room for the sign as well: "-32768" is six characters, while the unsigned "65535"
            // below needs five.
            return 6;
        case TFieldType::ftWord:
            return 5;
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc:
            // The longest value, "-2147483648", has eleven characters.
            return 11;
        case TFieldType::ftLargeint:
            return 20;
        case TFieldType::ftFloat:
            return 10;
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
            return 20;
        case TFieldType::ftBoolean:
            return 5;
        case TFieldType::ftDate:
            return 10;
        case TFieldType::ftTime:
            return 11;
        case TFieldType::ftDateTime:
            return 22;  // a date with four-digit years and a time with seconds and AM/PM
        case TFieldType::ftGuid:
            return 38;
        default:
            return 10;
    }
}

TAlignment alignment(const TField& field) {
    switch (field.dataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftAutoInc:
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftBCD:
            return TAlignment::taRightJustify;
        default:
            return TAlignment::taLeftJustify;
    }
}

bool editableInCell(const TField& field) {
    switch (field.dataType()) {
        case TFieldType::ftBytes:
        case TFieldType::ftVarBytes:
        case TFieldType::ftBlob:
        case TFieldType::ftMemo:
        case TFieldType::ftInterface:
        case TFieldType::ftIDispatch:
            return false;
        default:
            return true;
    }
}

int editorLimit(const TField& field) {
    switch (field.dataType()) {
        case TFieldType::ftString:
        case TFieldType::ftFixedChar:
        case TFieldType::ftWideString:
            // The cap is far above the one in displayWidth, so a long text can be typed in full
            // even though its column is narrower. A size of zero or less gives 0, which means no
            // limit.
            return static_cast<int>(std::clamp<std::int64_t>(field.size(), 0, 1 << 30));
        default:
            return 0;
    }
}

}  // namespace tf
