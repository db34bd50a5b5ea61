#pragma once
// TDataSet: a table of records with one current record, its fields, and the operations that
// change it. The states and their transitions live here; a subclass supplies the records and
// the steps that reach the database.
//
// States and transitions. "Settle" is the first step of edit (from browse), insert, append and
// every move: the controls write their pending input, then a modified pending record is posted
// and an unmodified one cancelled. A failing settle ends the operation before anything else.
//
//   from             event                        function            to
//   ---------------  ---------------------------  ------------------  ------------------------
//   inactive         opening succeeds             open                browse
//   inactive         opening fails                open                inactive
//   browse/edit/ins  closing                      close               inactive
//   browse           edit, a record is current    edit                edit
//   browse           edit, no record at all       edit -> insert      insert
//   edit, insert     edit                         edit                unchanged
//   browse/edit/ins  insert, append               insert, append      insert (after settle)
//   edit, insert     the store succeeds           post                browse
//   edit, insert     stored, then deleted by its  post                browse, the row gone
//                    triggers
//   edit, insert     the store fails              post                unchanged, values kept
//   edit, insert     cancel                       cancel              browse
//   browse, edit     delete                       deleteRecord        browse, the row gone
//   browse, edit     delete fails                 deleteRecord        unchanged
//
// A store or delete that another program's change refused leaves the record as it was read,
// under the pending values; the subclass learns how the row is now. The record takes that on
// when nothing pending rests on it: at cancel, or at once after a refused delete in browse. A
// row deleted elsewhere then leaves, like a deleted one.
//   insert           delete                       deleteRecord        browse, new record gone
//   browse/edit/ins  move                         first, last, moveBy browse (after settle)
//   browse/edit/ins  several records stored as    storeRecords        browse (after settle), on
//                    one                                              the last one written
//   browse/edit/ins  that store fails             storeRecords        browse (after settle)
//   insert, nothing  that store fails             storeRecords        insert again, the new
//   modified yet                                                      record where it was
//
// Invariants, asserted in enterState, which every transition above passes through: only
// opening leaves inactive and only closing enters it; a pending record exists exactly in edit
// and insert; in insert it is the current record; outside insert the current record is a
// stored one (or 0 when there is none).
//
// What the controls hear, through the data sources, in this order: the rows that changed
// (inserted, removed, or holding other values; see RowsChange), then the state. Only opening
// and closing tell them that everything is new.
//
// A subclass may hold only the first records when it opens and read the rest meanwhile
// (reading()); the records it takes later join at the end, and the controls hear them as
// arrived. What needs the whole result waits for the end of the read first: last, append and a
// move past the last record held; post and delete too, unless the subclass reads in ranges
// that a store may go between (internalStoresWaitForRead).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datalink.h"
#include "field.h"
#include "pending_record.h"
#include "platform/system/component.h"

namespace tf {

class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    // Opening and closing.
    bool active() const { return state_ != TDataSetState::dsInactive; }
    void open();
    void close();
    TDataSetState state() const { return state_; }

    // Fields, in column order.
    std::size_t fieldCount() const { return fields_.size(); }
    TField& field(std::size_t i) const { return *fields_[i]; }
    // First field whose name matches without regard to case; null when there is none.
    TField* findField(std::string_view name) const;
    // As findField, but "Field '%s' not found" when there is none.
    TField& fieldByName(std::string_view name) const;

    // Records as shown: a new record counts from the moment it is begun. While reading, the
    // records held so far.
    std::size_t recordCount() const;
    // Whether more records of the result may still arrive.
    bool reading() const { return active() && internalReading(); }
    bool isEmpty() const { return recordCount() == 0; }
    std::size_t recNo() const { return recNo_; }  // the current record, 0-based
    bool canModify() const;

    // A field's value in a shown record (the current one for TField::value).
    Variant valueAt(std::size_t record, const TField& field) const;
    // The same with a stored text or byte array cut to its first `maxBytes` (at a whole
    // character) before the field reads it; `cut` tells whether anything was left off. Showing
    // the beginning of a long value then costs what showing a short one does.
    Variant valueAt(std::size_t record, const TField& field, std::size_t maxBytes, bool& cut) const;
    Variant fieldValue(const TField& field) const { return valueAt(recNo_, field); }
    // The store rule: state, read-only mark, then the value joins the pending record.
    void storeFieldValue(TField& field, Variant value);

    const PendingRecord* pending() const { return pending_ ? &*pending_ : nullptr; }
    bool modified() const { return pending_ && pending_->modified; }

    // Operations.
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Writes `count` records in one store once the pending record is settled: every one
    // reaches the database, or none does and nothing changes. Insert: they become new records
    // at position `at` (0 .. the stored records). Overwrite: they go into the stored records
    // from `at` on, one each, and those past the last record (the read waited for) become new
    // records after it. `fill` gives record `r`'s values by field number (the slots come empty;
    // one left empty assigns nothing), once per record, in order, just before it is sent, so
    // that no more than one record is held at a time; what it throws stops the store. Ends in
    // browse on the last record written; when it fails, a new record that nothing had modified
    // is begun again where it was, so that the records are as they were.
    enum class Placing { Insert, Overwrite };
    using FillRecord = std::function<void(std::size_t r, std::vector<std::optional<Variant>>&)>;
    void storeRecords(std::size_t at, Placing placing, std::size_t count, const FillRecord& fill);
    // Waits for the end of the read, if one goes on, so that every record is held; the current
    // record stays.
    void fetchAll();
    void first();
    void last();
    void moveBy(std::ptrdiff_t distance);

    // Closing the window stores the pending record as a move would (settle); nothing while
    // closed.
    void storeBeforeClose() override;

    // Data sources that show this dataset.
    void addDataSource(TDataSource* source);
    void removeDataSource(TDataSource* source);

    // Raises an EDatabaseError whose message starts with this dataset's name.
    [[noreturn]] void databaseError(const std::string& message) const;

protected:
    // Makes the records available and adds one field per column with addField.
    virtual void internalOpen() = 0;
    virtual void internalClose() = 0;
    virtual std::size_t internalRecordCount() const = 0;
    virtual DbValueView internalValue(std::size_t record, std::size_t fieldNo) const = 0;
    virtual bool internalCanModify() const = 0;
    // Why the records cannot be changed, in the user's code page; empty when nobody said.
    virtual std::string internalReadOnlyReason() const { return {}; }
    virtual void internalEdit() {}
    virtual void internalInsert() {}
    // Stores the pending record; returns the stored record's index among the stored records
    // (where it was shown, unless the subclass keeps its records in another order), or none
    // when the database's own rules deleted the row as it was stored (an edited record is then
    // gone from the stored records, the ones after it moved up).
    virtual std::optional<std::size_t> internalPost(const PendingRecord& record) = 0;
    // Stores `count` records as one: first `edited` edited ones (consecutive records from
    // `at`), then the new ones, which all take the position after the last edited one.
    // `record(r)` gives each one, once, in order, as it is sent; the reference lasts until the
    // next call. Says which edited records' rows the database's own rules deleted as they were
    // stored (indexes among the records, ascending) and how many of the new ones the stored
    // records hold afterwards.
    struct StoredMany {
        std::vector<std::size_t> gone;
        std::size_t added = 0;
    };
    using NextRecord = std::function<const PendingRecord&(std::size_t)>;
    virtual StoredMany internalPostMany(std::size_t at, std::size_t edited, std::size_t count,
                                        const NextRecord& record);
    virtual void internalCancel() {}
    virtual void internalDelete(std::size_t record) = 0;
    // The stored record takes on what was learned of its row after a refusal, if anything.
    enum class CatchUp { Nothing, Changed, Gone };  // Gone: the records after it move up
    virtual CatchUp internalCatchUp(std::size_t) { return CatchUp::Nothing; }
    // Whether records are still being read, and the wait for the last of them; a subclass that
    // reads meanwhile overrides both and reports what it took with rowsArrived.
    virtual bool internalReading() const { return false; }
    virtual void internalReadToEnd() {}
    // Whether a store or delete must wait for the end of the read; one read in ranges that
    // leave the database free between them need not.
    virtual bool internalStoresWaitForRead() const { return true; }
    // `count` records were taken after the last stored one, or none when the read ended: the
    // controls hear it.
    void rowsArrived(std::size_t count);

    TField& addField(std::unique_ptr<TField> field, std::string name, bool readOnly);
    void destroyFields() { fields_.clear(); }

private:
    void checkActive() const;
    void checkCanModify() const;
    void settle();
    // The post operation once the controls' input is in the fields: settle asks for it once,
    // and a store converts each typed text once.
    void storePending();
    // storeRecords once the pending record is settled.
    void storeSettled(std::size_t at, Placing placing, std::size_t rows, const FillRecord& fill);
    void readToEnd();
    void beginNew(std::size_t at);
    void backToBrowse();
    void enterState(TDataSetState state);
    void notify(DataEvent event, const TField* field = nullptr);
    void notifyRows(RowsChange change, std::size_t first, std::size_t count = 1);

    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TDataSource*> sources_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::size_t recNo_ = 0;
    std::optional<PendingRecord> pending_;
};

}  // namespace tf
