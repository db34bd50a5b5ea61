#include "ado_dataset.h"

#include "field_list.h"
#include "platform/system/exception.h"

namespace tf {

TCustomADODataSet::TCustomADODataSet(TComponent* owner)
    : TDataSet(owner), command_(std::make_unique<ado::Command>()) {
    command_->setCommandType(ado::CommandType::Text);
}

TCustomADODataSet::~TCustomADODataSet() {
    close();
}

void TCustomADODataSet::internalOpen() {
    command_->setActiveConnection(connectionString_);
    if (command_->commandText().empty())
        databaseError("Missing SQL property");
    recordset_ = command_->openRecordset(options_);
    if (!recordset_)
        databaseError("CommandText does not return a result set");
    fieldColumn_.clear();
    for (NewField& made : makeFieldList(recordset_->columns())) {
        fieldColumn_.push_back(made.column);
        addField(std::move(made.field), std::move(made.name), made.readOnly);
    }
    recordset_->setPosition(0);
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

std::size_t TCustomADODataSet::internalPost(const PendingRecord& record) {
    ado::Recordset& rs = *recordset_;
    const bool isNew = record.kind == PendingRecord::Kind::Insert;
    rs.setPosition(record.record);
    try {
        if (isNew)
            rs.addNew();
    } catch (const Exception& e) {
        throw EDatabaseError(e.message());
    }
    try {
        for (std::size_t fieldNo : record.assigned) {
            std::size_t column = fieldColumn_[fieldNo];
            if (!rs.columns()[column].updatable())
                continue;
            rs.setValue(column, field(fieldNo).toStorage(*record.values[fieldNo]));
        }
        if (rs.editInProgress())
            rs.update();
    } catch (const Exception& e) {
        rs.cancelUpdate();
        throw EDatabaseError(e.message());
    }
    return rs.position();
}

void TCustomADODataSet::internalDelete(std::size_t record) {
    ado::Recordset& rs = *recordset_;
    rs.setPosition(record);
    try {
        rs.deleteCurrent();
    } catch (const Exception& e) {
        rs.cancelUpdate();
        throw EDatabaseError(e.message());
    }
}

}  // namespace tf
