#include "dataset_model.h"

#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field_display.h"
#include "platform/forms/guard.h"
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
    if (!ds || !index.isValid() || static_cast<std::size_t>(index.column()) >= ds->fieldCount())
        return {};
    const TField& field = ds->field(static_cast<std::size_t>(index.column()));
    switch (role) {
        case Qt::DisplayRole:
            return qtText(field.displayTextAt(static_cast<std::size_t>(index.row())));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::AlignVCenter |
                (alignment(field) == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    TDataSet* ds = activeDataSet();
    if (orientation == Qt::Vertical) {
        // The indicator cell names the current record's state for assistive technology; the
        // grid draws it as a glyph.
        if (!ds || static_cast<std::size_t>(section) != ds->recNo())
            return QString();
        switch (ds->state()) {
            case TDataSetState::dsEdit:
                return QStringLiteral("Edit");
            case TDataSetState::dsInsert:
                return QStringLiteral("Insert");
            default:
                return QStringLiteral("Current");
        }
    }
    if (!ds || section < 0 || static_cast<std::size_t>(section) >= ds->fieldCount())
        return QString();
    return qtText(ds->field(static_cast<std::size_t>(section)).fieldName());
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    // Editable as far as the view is concerned: whether a change is allowed is asked of the
    // grid at each change.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                           : Qt::NoItemFlags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !cellTextHandler_)
        return false;
    bool stored = false;
    guarded([&] { stored = cellTextHandler_(index, value.toString()); });
    return stored;
}

void DataSetModel::dataEvent(DataEvent event, const TField*) {
    switch (event) {
        case DataEvent::ActiveChanged:
            reset();
            if (layoutListener_)
                layoutListener_();
            break;
        case DataEvent::DataSetChanged:
            reset();
            if (recordChangedListener_)
                recordChangedListener_();
            break;
        case DataEvent::RecordChanged:
            if (TDataSet* ds = activeDataSet(); ds && ds->recNo() < ds->recordCount()) {
                int row = static_cast<int>(ds->recNo());
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
            if (recordChangedListener_)
                recordChangedListener_();
            break;
        case DataEvent::StateChanged:
            indicatorChanged();
            break;
        case DataEvent::Scrolled:
            indicatorChanged();
            currentRecordChanged();
            if (recordChangedListener_)
                recordChangedListener_();
            break;
        case DataEvent::UpdateRecord:
            if (updateRecordListener_)
                updateRecordListener_();
            break;
    }
}

// The indicator cells that changed: the current record's, and the one that was current before.
// Only these two: telling the view about every row would cost as much as the table is long.
void DataSetModel::indicatorChanged() {
    TDataSet* ds = activeDataSet();
    const int rows = rowCount();
    const int now = ds ? static_cast<int>(ds->recNo()) : -1;
    for (int row : {indicatorRow_, now})
        if (row >= 0 && row < rows)
            emit headerDataChanged(Qt::Vertical, row, row);
    indicatorRow_ = now;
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
