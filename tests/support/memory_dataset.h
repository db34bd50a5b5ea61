#pragma once
// A locale switch, a dataset held in memory whose "file" is a list of storage values, a field
// of each class, and one such field open with a new record pending. Shared by the field tests
// and the field fuzzer.

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/system/codepage.h"

namespace fieldtest {

// Runs a test under one locale (all categories) and puts the previous one back.
class LocaleSwitch {
public:
    explicit LocaleSwitch(const std::string& name) {
        const char* before = std::setlocale(LC_ALL, nullptr);
        saved_ = before ? before : "C";
        ok_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        tf::codepage::initFromLocale();
    }
    ~LocaleSwitch() {
        std::setlocale(LC_ALL, saved_.c_str());
        tf::codepage::initFromLocale();
    }
    LocaleSwitch(const LocaleSwitch&) = delete;
    LocaleSwitch& operator=(const LocaleSwitch&) = delete;
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

// A dataset whose rows are storage values in memory, written and read through the fields'
// own storage conversions, as the query does with the file.
class MemoryDataSet : public tf::TDataSet {
public:
    MemoryDataSet() : TDataSet(nullptr) { setName("ADOQuery1"); }
    ~MemoryDataSet() override { close(); }

    void addColumn(std::unique_ptr<tf::TField> field, std::string name, bool readOnly = false) {
        columns_.push_back({std::move(field), std::move(name), readOnly});
    }

    std::vector<std::vector<tf::DbValue>> rows;

protected:
    void internalOpen() override {
        for (auto& c : columns_)
            addField(std::move(c.field), c.name, c.readOnly);
        columns_.clear();
    }
    void internalClose() override {}
    std::size_t internalRecordCount() const override { return rows.size(); }
    tf::DbValueView internalValue(std::size_t record, std::size_t fieldNo) const override {
        return rows[record][fieldNo].view();
    }
    bool internalCanModify() const override { return true; }
    std::optional<std::size_t> internalPost(const tf::PendingRecord& record) override {
        if (record.kind == tf::PendingRecord::Kind::Insert)
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(record.record),
                        std::vector<tf::DbValue>(fieldCount()));
        for (std::size_t f : record.assigned)
            rows[record.record][f] = field(f).toStorage(*record.values[f]);
        return record.record;
    }
    void internalDelete(std::size_t record) override {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(record));
    }

private:
    struct Column {
        std::unique_ptr<tf::TField> field;
        std::string name;
        bool readOnly;
    };
    std::vector<Column> columns_;
};

enum class Kind {
    String,      // size 5
    WideString,  // size 5
    Memo,
    Smallint,
    Integer,
    Word,
    AutoInc,
    Largeint,
    Float,
    Currency,
    BCD,
    Boolean,
    DateTime,
    Date,
    Time,
    Bytes,  // size 4
    Blob,
    Guid,
    Variant,
};

inline std::unique_ptr<tf::TField> makeField(Kind kind) {
    using namespace tf;
    switch (kind) {
        case Kind::String:
            return std::make_unique<TStringField>(5);
        case Kind::WideString:
            return std::make_unique<TWideStringField>(5);
        case Kind::Memo:
            return std::make_unique<TMemoField>();
        case Kind::Smallint:
            return std::make_unique<TSmallintField>();
        case Kind::Integer:
            return std::make_unique<TIntegerField>();
        case Kind::Word:
            return std::make_unique<TWordField>();
        case Kind::AutoInc:
            return std::make_unique<TAutoIncField>();
        case Kind::Largeint:
            return std::make_unique<TLargeintField>();
        case Kind::Float:
            return std::make_unique<TFloatField>();
        case Kind::Currency:
            return std::make_unique<TCurrencyField>();
        case Kind::BCD:
            return std::make_unique<TBCDField>(19, 4);
        case Kind::Boolean:
            return std::make_unique<TBooleanField>();
        case Kind::DateTime:
            return std::make_unique<TDateTimeField>();
        case Kind::Date:
            return std::make_unique<TDateField>();
        case Kind::Time:
            return std::make_unique<TTimeField>();
        case Kind::Bytes:
            return std::make_unique<TBytesField>(4);
        case Kind::Blob:
            return std::make_unique<TBlobField>();
        case Kind::Guid:
            return std::make_unique<TGuidField>();
        case Kind::Variant:
            return std::make_unique<TVariantField>();
    }
    return nullptr;
}

// An open dataset with one field "ab" of the given class and a new record pending.
struct OneField {
    explicit OneField(Kind kind) {
        data.addColumn(makeField(kind), "ab");
        data.open();
        data.insert();
    }
    tf::TField& field() { return data.field(0); }
    MemoryDataSet data;
};

}  // namespace fieldtest
