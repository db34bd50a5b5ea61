#pragma once
// TField: one column of a dataset's current record. The class decides how a value is converted
// on the way in (from a variant or from text), shown, and read from and written to the file.
// The base class holds any value as it comes; the classes in fields.h hold values of their kind.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "field_type.h"
#include "platform/system/dbvalue.h"
#include "platform/system/variant.h"

namespace tf {

class TDataSet;

class TField {
public:
    TField(TFieldType type, std::int64_t size);
    virtual ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // Set by the dataset that owns the field.
    void attach(TDataSet* dataSet, std::size_t fieldNo, std::string name, bool readOnly);

    TDataSet* dataSet() const { return dataSet_; }
    std::size_t fieldNo() const { return fieldNo_; }
    const std::string& fieldName() const { return name_; }
    // The name used in messages; the program sets no label, so it is the field's name.
    const std::string& displayName() const { return name_; }
    TFieldType dataType() const { return type_; }
    // Characters for text, bytes for byte arrays, decimals for fixed-point; 0 = no limit.
    std::int64_t size() const { return size_; }
    bool readOnly() const { return readOnly_; }
    // The table the field's values come from, in the same code page as its name; empty when
    // unknown or computed. Set by whoever makes the field from a column.
    const std::string& tableName() const { return tableName_; }
    void setTableName(std::string name) { tableName_ = std::move(name); }

    // The current record's value; null when the field is empty.
    Variant value() const;
    bool isNull() const { return value().isEmptyOrNull(); }

    // Assignment from a variant: a null clears the field; anything else is converted by the
    // class ("Invalid value for field '%s'" when it does not convert), then stored by the store
    // rule.
    void setValue(const Variant& v);
    // Assignment from text (the grid's cell editor): converted by the class, then stored. The
    // editor text of the current value, handed back unchanged, assigns nothing.
    void setText(const std::string& text);
    // The value setText would take from `text`, or its refusal, without assigning anything: a
    // paste checks every value of a row before it assigns one.
    Variant textValue(const std::string& text) const { return convertText(text); }
    // The text the grid shows.
    std::string displayText() const;
    // The same text for any shown record, so a grid can draw rows other than the current one.
    std::string displayTextAt(std::size_t record) const;
    // The beginning of that text, at most `maxBytes` of it and cut at a whole character, read
    // without converting more of the value than that; `more` when the text goes on.
    struct ShownText {
        std::string text;
        bool more = false;
    };
    ShownText shownTextAt(std::size_t record, std::size_t maxBytes) const;
    // The text the grid's cell editor starts from; converted by setText it gives the same value
    // (every digit a float needs, the milliseconds of a time).
    std::string editText() const;
    // Whether the cell editor takes this character at all.
    virtual bool isValidChar(char32_t c) const;

    // A value read from the file, as this class holds it. A value of another storage class is
    // read as well as it can be; what cannot be read as this class's kind is kept as it is, so
    // that it is shown as the file holds it.
    virtual Variant fromStorage(const DbValueView& stored) const;
    // The value this class writes to the file.
    virtual DbValue toStorage(const Variant& v) const;

protected:
    // Conversion of a non-null variant; nullopt when it does not convert. Other refusals throw.
    virtual std::optional<Variant> convertVariant(const Variant& v) const;
    // Conversion of a text; throws when it refuses.
    virtual Variant convertText(const std::string& text) const;
    // The display text of a non-null value, and the cell editor's.
    virtual std::string textOf(const Variant& v) const;
    virtual std::string editTextOf(const Variant& v) const { return textOf(v); }

    // Refusals that name the field by its display name.
    [[noreturn]] void invalidValue() const;
    [[noreturn]] void rangeError(double value, double lowest, double highest) const;
    [[noreturn]] void accessError(const char* typeName) const;
    // "'%s' is not a valid <what> value for field '%s'".
    [[noreturn]] void notValidValue(const std::string& text, const char* what) const;

private:
    TDataSet* dataSet_ = nullptr;
    std::size_t fieldNo_ = 0;
    std::string name_;
    std::string tableName_;
    TFieldType type_;
    std::int64_t size_;
    bool readOnly_ = false;
};

}  // namespace tf
