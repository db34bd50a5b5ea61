/*
 * Turns a recordset's columns into field objects, in column order. makeFieldList asks
 * makeFieldForColumn for an object that suits the column's type, then has uniqueName find a name
 * that no earlier field bears. Names are converted to the ANSI code page before they are compared,
 * so two that become equal only through the conversion are still told apart. Each entry keeps its
 * column's index, because skipped columns make field and column positions differ.
 */
#include "field_list.h"

#include <cstdio>

#include "platform/db/fields.h"
#include "platform/system/codepage.h"
#include "platform/system/locale_text.h"

namespace tf {

using ado::DataType;

std::unique_ptr<TField> makeFieldForColumn(const ado::ColumnInfo& c) {
    switch (c.type) {
        case DataType::VarChar:
            return std::make_unique<TStringField>(c.definedSize);
        case DataType::Char:
            return std::make_unique<TStringField>(c.definedSize, TFieldType::ftFixedChar);
        case DataType::BSTR:
        case DataType::WChar:
        case DataType::VarWChar:
            return std::make_unique<TWideStringField>(c.definedSize);
        case DataType::LongVarChar:
        case DataType::LongVarWChar:
            return std::make_unique<TMemoField>();
        case DataType::SmallInt:
        case DataType::TinyInt:
            return std::make_unique<TSmallintField>();
        case DataType::Integer:
        case DataType::UnsignedInt:
        case DataType::Error:
            // Only these three types look at autoIncrement here. A self-numbering BigInt column
            // still gets a TLargeintField, and its read-only mark comes from makeFieldList.
            if (c.autoIncrement)
                return std::make_unique<TAutoIncField>();
            return std::make_unique<TIntegerField>();
        case DataType::UnsignedTinyInt:
        case DataType::UnsignedSmallInt:
            return std::make_unique<TWordField>();
        case DataType::BigInt:
        case DataType::UnsignedBigInt:
            return std::make_unique<TLargeintField>();
        case DataType::Single:
        case DataType::Double:
            return std::make_unique<TFloatField>();
        // Nine digits reach 999999999, below the 32-bit limit of 2147483647; ten digits can exceed
        // it, so Numeric(10,0) becomes a TBCDField.
        case DataType::Numeric:
            // A whole number of fewer than ten digits fits an integer field.
            if (c.scale == 0 && c.precision < 10)
                return std::make_unique<TIntegerField>();
            return std::make_unique<TBCDField>(c.precision, c.scale);
        // Unlike Numeric, these keep the TBCDField even for short whole numbers: Decimal(5,0) does
        // not become an integer field.
        case DataType::Currency:
        case DataType::Decimal:
        case DataType::VarNumeric:
            return std::make_unique<TBCDField>(c.precision, c.scale);
        case DataType::Boolean:
            return std::make_unique<TBooleanField>();
        case DataType::Date:
        case DataType::DBTimeStamp:
        case DataType::FileTime:
        case DataType::DBFileTime:
            return std::make_unique<TDateTimeField>();
        case DataType::DBDate:
            return std::make_unique<TDateField>();
        case DataType::DBTime:
            return std::make_unique<TTimeField>();
        case DataType::Binary:
            return std::make_unique<TBytesField>(c.definedSize);
        case DataType::VarBinary:
            return std::make_unique<TVarBytesField>(c.definedSize);
        case DataType::LongVarBinary:
            return std::make_unique<TBlobField>();
        case DataType::GUID:
            return std::make_unique<TGuidField>();
        case DataType::Variant:
        case DataType::PropVariant:
            return std::make_unique<TVariantField>();
        case DataType::IUnknown:
            return std::make_unique<TInterfaceField>();
        case DataType::IDispatch:
            return std::make_unique<TIDispatchField>();
        // Null is a normal answer, not a failure: makeFieldList leaves such a column out and goes
        // on.
        default:
            return nullptr;
    }
}

namespace {

// Ignores case, so "Name" and "NAME" count as the same name.
bool taken(const std::vector<NewField>& fields, const std::string& name) {
    for (const auto& f : fields)
        if (sameTextIgnoringCase(f.name, name))
            return true;
    return false;
}

// The first column to bring a name keeps it: three columns called A become A, A_1 and A_2, and two
// without a name become COLUMN1 and COLUMN2. A later column really called A_1 then becomes A_1_1.
std::string uniqueName(const std::vector<NewField>& fields, const std::string& columnName) {
    if (!columnName.empty() && !taken(fields, columnName))
        return columnName;
    // The search ends because the fields are finite: each can block only one candidate, so n
    // fields leave one free among the first n + 1.
    for (int counter = 1;; ++counter) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, columnName.empty() ? "COLUMN%d" : "_%d", counter);
        std::string candidate = columnName.empty() ? suffix : columnName + suffix;
        if (!taken(fields, candidate))
            return candidate;
    }
}

}  // namespace

std::vector<NewField> makeFieldList(const std::vector<ado::ColumnInfo>& columns) {
    std::vector<NewField> fields;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        if (c.rowIdentifier())
            continue;
        auto field = makeFieldForColumn(c);
        if (!field)
            continue;
        field->setTableName(codepage::ansiFromUtf8(c.tableName));
        std::string name = uniqueName(fields, codepage::ansiFromUtf8(c.name));
        // A column that numbers itself is read-only for the user even where the recordset calls it
        // updatable.
        bool readOnly = !c.updatable() || c.autoIncrement;
        // Stores i, the position among all columns; fields.size() would be too low after any
        // skipped column.
        fields.push_back({i, std::move(name), readOnly, std::move(field)});
    }
    return fields;
}

}  // namespace tf
