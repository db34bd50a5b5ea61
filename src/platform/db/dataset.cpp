#include "dataset.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "datasource.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"
#include "platform/system/locale_text.h"
#include "platform/system/one_operation.h"

namespace tf {

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() {
    // Data sources outlive nothing of ours: unhook them before the fields go.
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->setDataSet(nullptr);
}

void TDataSet::databaseError(const std::string& message) const {
    throw EDatabaseError(name().empty() ? message : name() + ": " + message);
}

void TDataSet::open() {
    refuseReentry("The dataset's open");
    if (active())
        return;
    try {
        internalOpen();
    } catch (...) {
        fields_.clear();
        internalClose();
        throw;
    }
    recNo_ = 0;
    pending_.reset();
    enterState(TDataSetState::dsBrowse);
    notify(DataEvent::ActiveChanged);
}

void TDataSet::close() {
    refuseReentry("The dataset's close");
    if (!active())
        return;
    pending_.reset();
    enterState(TDataSetState::dsInactive);
    notify(DataEvent::ActiveChanged);
    fields_.clear();
    internalClose();
}

TField* TDataSet::findField(std::string_view name) const {
    for (const auto& f : fields_)
        if (sameTextIgnoringCase(f->fieldName(), name))
            return f.get();
    return nullptr;
}

TField& TDataSet::fieldByName(std::string_view name) const {
    if (TField* f = findField(name))
        return *f;
    databaseError("Field '" + std::string(name) + "' not found");
}

std::size_t TDataSet::recordCount() const {
    if (!active())
        return 0;
    return internalRecordCount() + (state_ == TDataSetState::dsInsert ? 1 : 0);
}

bool TDataSet::canModify() const {
    return active() && internalCanModify();
}

Variant TDataSet::valueAt(std::size_t record, const TField& field) const {
    bool cut = false;
    return valueAt(record, field, std::numeric_limits<std::size_t>::max(), cut);
}

Variant TDataSet::valueAt(std::size_t record, const TField& field, std::size_t maxBytes,
                          bool& cut) const {
    cut = false;
    if (!active() || record >= recordCount())
        return Variant::null();
    std::size_t stored = record;
    if (pending_ && record == pending_->record) {
        if (const auto& v = pending_->values[field.fieldNo()])
            return *v;
        if (pending_->kind == PendingRecord::Kind::Insert)
            return Variant::null();
    } else if (pending_ && pending_->kind == PendingRecord::Kind::Insert &&
               record > pending_->record) {
        --stored;
    }
    assert(stored < internalRecordCount());
    DbValueView value = internalValue(stored, field.fieldNo());
    if ((value.kind == StorageClass::Text || value.kind == StorageClass::Blob) &&
        value.bytes.size() > maxBytes) {
        value.bytes = value.bytes.substr(0, value.kind == StorageClass::Text
                                                ? codepage::wholeUtf8Prefix(value.bytes, maxBytes)
                                                : maxBytes);
        cut = true;
    }
    return field.fromStorage(value);
}

void TDataSet::storeFieldValue(TField& field, Variant value) {
    refuseReentry("The dataset's storeFieldValue");
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        databaseError("Dataset not in edit or insert mode");
    if (field.readOnly()) {
        std::string message = "Field '" + field.displayName() + "' cannot be modified";
        // A memo field reports through its dataset.
        if (field.dataType() == TFieldType::ftMemo)
            databaseError(message);
        throw EDatabaseError(message);
    }
    assert(pending_ && field.fieldNo() < pending_->values.size());
    pending_->assign(field.fieldNo(), std::move(value));
    notify(DataEvent::RecordChanged, &field);
}

void TDataSet::checkActive() const {
    if (!active())
        databaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::checkCanModify() const {
    if (!internalCanModify()) {
        const std::string why = internalReadOnlyReason();
        databaseError(why.empty() ? "Cannot modify a read-only dataset"
                                  : "Cannot modify a read-only dataset: " + why);
    }
}

// A pending record is stored when something in it changed and dropped when nothing did.
void TDataSet::settle() {
    checkActive();
    notify(DataEvent::UpdateRecord);
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        if (modified())
            storePending();  // the controls' input is in the fields already
        else
            cancel();
    }
}

void TDataSet::readToEnd() {
    if (reading())
        internalReadToEnd();
}

void TDataSet::fetchAll() {
    refuseReentry("The dataset's fetchAll");
    checkActive();
    readToEnd();
}

void TDataSet::rowsArrived(std::size_t count) {
    refuseReentry("The dataset's rowsArrived");
    // A new record is only ever begun among the records held, never after the last of them:
    // appending waits for the end of the read.
    assert(!pending_ || pending_->kind != PendingRecord::Kind::Insert ||
           pending_->record + count < internalRecordCount());
    notifyRows(RowsChange::Arrived, recordCount() - count, count);
}

void TDataSet::storeBeforeClose() {
    refuseReentry("The dataset's storeBeforeClose");
    if (active())
        settle();
}

void TDataSet::edit() {
    refuseReentry("The dataset's edit");
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    settle();
    checkCanModify();
    internalEdit();
    pending_.emplace(PendingRecord::Kind::Edit, recNo_, fields_.size());
    enterState(TDataSetState::dsEdit);
    notify(DataEvent::StateChanged);
}

void TDataSet::insert() {
    refuseReentry("The dataset's insert");
    settle();
    checkCanModify();
    beginNew(std::min(recNo_, internalRecordCount()));
}

void TDataSet::append() {
    refuseReentry("The dataset's append");
    settle();
    checkCanModify();
    readToEnd();
    beginNew(internalRecordCount());
}

void TDataSet::storeRecords(std::size_t at, Placing placing, std::size_t rows,
                            const FillRecord& fill) {
    refuseReentry("The dataset's storeRecords");
    // An untouched new record (Insert, Down past the last row) is where the records go; when
    // the store fails it is there again, so that the records are as they were before it.
    std::optional<std::size_t> untouchedNew;
    if (state_ == TDataSetState::dsInsert && !modified())
        untouchedNew = pending_->record;
    settle();
    try {
        storeSettled(at, placing, rows, fill);
    } catch (...) {
        if (untouchedNew && state_ == TDataSetState::dsBrowse &&
            *untouchedNew <= internalRecordCount())
            beginNew(*untouchedNew);
        throw;
    }
}

void TDataSet::storeSettled(std::size_t at, Placing placing, std::size_t rows,
                            const FillRecord& fill) {
    checkCanModify();
    const bool overwrite = placing == Placing::Overwrite;
    // Rows past the last record are added after it, which waits for the end of the read, as
    // appending does.
    if (internalStoresWaitForRead() || (overwrite && at + rows > internalRecordCount()))
        readToEnd();
    const std::size_t count = internalRecordCount();
    if (at > count)
        databaseError("There is no record at that position");
    if (rows == 0)
        return;
    const std::size_t edited = overwrite ? std::min(rows, count - at) : 0;
    // One record's buffer, filled again for each.
    PendingRecord buffer(PendingRecord::Kind::Insert, at, fields_.size());
    [[maybe_unused]] std::size_t next = 0;
    const auto recordAt = [&](std::size_t r) -> const PendingRecord& {
        assert(r == next++ && r < rows);
        const bool edit = r < edited;
        buffer.restart(edit ? PendingRecord::Kind::Edit : PendingRecord::Kind::Insert,
                       edit ? at + r : at + edited);
        fill(r, buffer.values);
        assert(buffer.values.size() == fields_.size());
        buffer.takeGiven();
        return buffer;
    };
    StoredMany stored;
    try {
        stored = internalPostMany(at, edited, rows, recordAt);
    } catch (...) {
        // A refused record shows its row as it is now: nothing pending rests on what was read.
        bool anyGone = false;
        for (std::size_t r = edited; r > 0; --r) {
            const std::size_t record = at + r - 1;
            if (const CatchUp now = internalCatchUp(record); now == CatchUp::Gone) {
                anyGone = true;
                notifyRows(RowsChange::Removed, record);
            } else if (now == CatchUp::Changed) {
                notifyRows(RowsChange::Changed, record);
            }
        }
        if (anyGone) {
            backToBrowse();
            notify(DataEvent::StateChanged);
        }
        throw;
    }
    assert(stored.gone.size() <= edited);
    const std::size_t keptEdits = edited - stored.gone.size();
    for (auto gone = stored.gone.rbegin(); gone != stored.gone.rend(); ++gone)
        notifyRows(RowsChange::Removed, at + *gone);
    if (keptEdits > 0)
        notifyRows(RowsChange::Changed, at, keptEdits);
    if (stored.added > 0)
        notifyRows(RowsChange::Inserted, at + keptEdits, stored.added);
    if (const std::size_t written = keptEdits + stored.added; written > 0)
        recNo_ = at + written - 1;
    backToBrowse();  // the current record stays among the records when rules deleted some
    notify(DataEvent::Scrolled);
}

auto TDataSet::internalPostMany(std::size_t, std::size_t, std::size_t, const NextRecord&)
    -> StoredMany {
    databaseError("Several records cannot be stored as one here");
}

void TDataSet::beginNew(std::size_t at) {
    internalInsert();
    pending_.emplace(PendingRecord::Kind::Insert, at, fields_.size());
    recNo_ = at;
    enterState(TDataSetState::dsInsert);
    notifyRows(RowsChange::Inserted, at);
    notify(DataEvent::StateChanged);
}

void TDataSet::post() {
    refuseReentry("The dataset's post");
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        databaseError("Dataset not in edit or insert mode");
    notify(DataEvent::UpdateRecord);
    storePending();
}

void TDataSet::storePending() {
    assert(state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert);
    if (internalStoresWaitForRead())
        readToEnd();
    assert(pending_ && pending_->record < recordCount());
    const std::size_t shown = pending_->record;
    const std::optional<std::size_t> storedAt = internalPost(*pending_);
    if (!storedAt) {
        // Stored, and deleted at once by the database's own rules: it leaves, as if deleted.
        backToBrowse();
        notifyRows(RowsChange::Removed, shown);
        notify(DataEvent::StateChanged);
        return;
    }
    const std::size_t stored = *storedAt;
    assert(stored < internalRecordCount());
    pending_.reset();
    recNo_ = stored;
    enterState(TDataSetState::dsBrowse);
    if (stored == shown) {
        notifyRows(RowsChange::Changed, stored);
    } else {
        notifyRows(RowsChange::Removed, shown);
        notifyRows(RowsChange::Inserted, stored);
    }
    notify(DataEvent::StateChanged);
}

void TDataSet::cancel() {
    refuseReentry("The dataset's cancel");
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    internalCancel();
    const bool wasNew = pending_->kind == PendingRecord::Kind::Insert;
    const std::size_t shown = pending_->record;
    const bool gone = !wasNew && internalCatchUp(shown) == CatchUp::Gone;
    backToBrowse();
    // A dropped new record leaves, and so does a row deleted elsewhere; an edited one shows
    // its stored values again, as the table holds them now if a refusal taught otherwise.
    notifyRows(wasNew || gone ? RowsChange::Removed : RowsChange::Changed, shown);
    notify(DataEvent::StateChanged);
}

void TDataSet::deleteRecord() {
    refuseReentry("The dataset's deleteRecord");
    checkActive();
    if (state_ == TDataSetState::dsInsert) {
        cancel();
        return;
    }
    if (isEmpty())
        databaseError("Cannot perform this operation on an empty dataset");
    if (internalStoresWaitForRead())
        readToEnd();
    assert(recNo_ < internalRecordCount());
    const std::size_t deleted = recNo_;
    try {
        internalDelete(deleted);
    } catch (...) {
        // Refused: the row shows as it is now, unless values pending rest on what was read.
        if (state_ == TDataSetState::dsBrowse) {
            if (const CatchUp now = internalCatchUp(deleted); now == CatchUp::Gone) {
                backToBrowse();
                notifyRows(RowsChange::Removed, deleted);
                notify(DataEvent::StateChanged);
            } else if (now == CatchUp::Changed) {
                notifyRows(RowsChange::Changed, deleted);
            }
        }
        throw;
    }
    backToBrowse();
    notifyRows(RowsChange::Removed, deleted);
    notify(DataEvent::StateChanged);
}

// Drops the pending record; the current record stays where it was, or is the last one when the
// records ended before it. The caller tells the controls which rows this changed.
void TDataSet::backToBrowse() {
    pending_.reset();
    std::size_t count = internalRecordCount();
    if (recNo_ >= count)
        recNo_ = count == 0 ? 0 : count - 1;
    enterState(TDataSetState::dsBrowse);
}

void TDataSet::first() {
    refuseReentry("The dataset's first");
    settle();
    if (recNo_ != 0) {
        recNo_ = 0;
        notify(DataEvent::Scrolled);
    }
}

void TDataSet::last() {
    refuseReentry("The dataset's last");
    settle();
    readToEnd();
    std::size_t count = recordCount();
    if (count && recNo_ != count - 1) {
        recNo_ = count - 1;
        notify(DataEvent::Scrolled);
    }
}

void TDataSet::moveBy(std::ptrdiff_t distance) {
    refuseReentry("The dataset's moveBy");
    settle();
    std::size_t count = recordCount();
    if (count == 0)
        return;
    auto target = static_cast<std::ptrdiff_t>(recNo_) + distance;
    if (target >= static_cast<std::ptrdiff_t>(count) && reading()) {
        readToEnd();
        count = recordCount();
    }
    target = std::clamp<std::ptrdiff_t>(target, 0, static_cast<std::ptrdiff_t>(count) - 1);
    if (static_cast<std::size_t>(target) != recNo_) {
        recNo_ = static_cast<std::size_t>(target);
        notify(DataEvent::Scrolled);
    }
}

void TDataSet::addDataSource(TDataSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end())
        sources_.push_back(source);
}

void TDataSet::removeDataSource(TDataSource* source) {
    std::erase(sources_, source);
}

TField& TDataSet::addField(std::unique_ptr<TField> field, std::string name, bool readOnly) {
    field->attach(this, fields_.size(), std::move(name), readOnly);
    fields_.push_back(std::move(field));
    return *fields_.back();
}

// The state changes here and nowhere else; the controls are told by the caller, once the rows
// they show are told too.
void TDataSet::enterState(TDataSetState state) {
    // Opening leaves inactive and closing enters it; nothing else does either.
    assert(state == TDataSetState::dsInactive
               ? state_ != TDataSetState::dsInactive
               : state_ != TDataSetState::dsInactive || state == TDataSetState::dsBrowse);
    state_ = state;
    // A pending record exists exactly while a record is being changed.
    assert(pending_.has_value() ==
           (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert));
    assert(!pending_ || pending_->record == recNo_);
    assert(state == TDataSetState::dsInactive || pending_ ||
           recNo_ < std::max<std::size_t>(internalRecordCount(), 1));
}

void TDataSet::notify(DataEvent event, const TField* field) {
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->notify(event, field);
}

void TDataSet::notifyRows(RowsChange change, std::size_t first, std::size_t count) {
    for (TDataSource* s : std::vector<TDataSource*>(sources_))
        s->notifyRows(change, first, count);
}

}  // namespace tf
