#include "dataset_model.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/forms/qt_text.h"

namespace tf {

DataSetModel::~DataSetModel() {
    setDataSource(nullptr);
}

void DataSetModel::setDataSource(TDataSource* source) {
    if (source_ == source)
        return;
    if (source_)
        source_->removeLink(this);
    source_ = source;
    if (source_)
        source_->addLink(this);
    reset();
}

TDataSet* DataSetModel::activeDataSet() const {
    TDataSet* ds = source_ ? source_->dataSet() : nullptr;
    return ds && ds->active() ? ds : nullptr;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    TDataSet* ds = activeDataSet();
    return ds ? static_cast<int>(ds->recordCount()) : 0;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    TDataSet* ds = activeDataSet();
    // Without fields the grid still shows one empty column.
    return ds && ds->fieldCount() > 0 ? static_cast<int>(ds->fieldCount()) : 1;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    TDataSet* ds = activeDataSet();
    if (role != Qt::DisplayRole || !ds || !index.isValid() ||
        static_cast<std::size_t>(index.column()) >= ds->fieldCount())
        return {};
    const TField& field = ds->field(static_cast<std::size_t>(index.column()));
    return qtText(field.displayTextAt(static_cast<std::size_t>(index.row())));
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    TDataSet* ds = activeDataSet();
    if (!ds || section < 0 || static_cast<std::size_t>(section) >= ds->fieldCount())
        return QString();
    return qtText(ds->field(static_cast<std::size_t>(section)).fieldName());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DataSetModel::dataEvent(DataEvent event, const TField*) {
    switch (event) {
        case DataEvent::ActiveChanged:
        case DataEvent::DataSetChanged:
            reset();
            break;
        case DataEvent::RecordChanged:
            if (TDataSet* ds = activeDataSet(); ds && ds->recNo() < ds->recordCount()) {
                int row = static_cast<int>(ds->recNo());
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
            break;
        case DataEvent::StateChanged:
            emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
            break;
        case DataEvent::Scrolled:
            currentRecordChanged();
            break;
        case DataEvent::UpdateRecord:
            break;
    }
}

void DataSetModel::reset() {
    beginResetModel();
    endResetModel();
    currentRecordChanged();
}

void DataSetModel::currentRecordChanged() {
    if (currentRecordListener_)
        currentRecordListener_();
}

}  // namespace tf
