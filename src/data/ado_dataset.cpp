#include "ado_dataset.h"

#include "field_list.h"
#include "platform/system/busy_wait.h"
#include "platform/system/exception.h"

namespace tf {

TCustomADODataSet::TCustomADODataSet(TComponent* owner)
    : TDataSet(owner), command_(std::make_unique<ado::Command>()) {}

TCustomADODataSet::~TCustomADODataSet() {
    close();
}

void TCustomADODataSet::internalOpen() {
    command_->setActiveConnection(connectionString_);
    if (command_->commandText().empty())
        databaseError("Missing SQL property");
    recordset_ = command_->openRecordset();
    if (!recordset_)
        databaseError("CommandText does not return a result set");
    fieldColumn_.clear();
    for (NewField& made : makeFieldList(recordset_->columns())) {
        fieldColumn_.push_back(made.column);
        addField(std::move(made.field), std::move(made.name), made.readOnly);
    }
}

void TCustomADODataSet::internalClose() {
    fieldColumn_.clear();
    recordset_.reset();
}

std::size_t TCustomADODataSet::internalRecordCount() const {
    return recordset_ ? recordset_->recordCount() : 0;
}

DbValueView TCustomADODataSet::internalValue(std::size_t record, std::size_t fieldNo) const {
    return recordset_->value(record, fieldColumn_[fieldNo]);
}

bool TCustomADODataSet::internalCanModify() const {
    return recordset_ && recordset_->supports(ado::kSupportsUpdate);
}

// A failure of the recordset reaches the caller as the dataset's own kind of failure, with
// the same text and no prefix.
template <typename Step>
auto TCustomADODataSet::recordsetStep(Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const EDatabaseError&) {
        throw;
    } catch (const Exception& e) {
        throw EDatabaseError(e.message());
    }
}

std::optional<std::size_t> TCustomADODataSet::internalPost(const PendingRecord& record) {
    ado::RowChange change;
    change.kind = record.kind == PendingRecord::Kind::Insert ? ado::RowChange::Kind::Insert
                                                             : ado::RowChange::Kind::Edit;
    change.record = record.record;
    const BusyWait wait;  // a lock or a slow server may hold the store up
    return recordsetStep([&] {
        // Only what was assigned, in the order it was first assigned; a column that the
        // database computes or numbers itself is left to it.
        for (std::size_t fieldNo : record.assigned) {
            std::size_t column = fieldColumn_[fieldNo];
            if (!recordset_->columns()[column].updatable())
                continue;
            change.changes.emplace_back(column, field(fieldNo).toStorage(*record.values[fieldNo]));
        }
        return recordset_->store(change);
    });
}

void TCustomADODataSet::internalDelete(std::size_t record) {
    const BusyWait wait;
    recordsetStep([&] { recordset_->remove(record); });
}

auto TCustomADODataSet::internalCatchUp(std::size_t record) -> CatchUp {
    return recordsetStep([&] {
        switch (recordset_->catchUp(record)) {
            case ado::Recordset::CatchUp::Changed:
                return CatchUp::Changed;
            case ado::Recordset::CatchUp::Gone:
                return CatchUp::Gone;
            case ado::Recordset::CatchUp::Nothing:
                break;
        }
        return CatchUp::Nothing;
    });
}

}  // namespace tf
