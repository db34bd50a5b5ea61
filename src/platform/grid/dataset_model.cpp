/*
 * Shows a data source's dataset to a Qt view and turns the dataset's reports into model signals
 * and calls on the grid. Cell values are read from the open dataset when asked for, but the row
 * count is kept in rows_, which changes only between Qt's begin and end calls. indicatorRow_
 * remembers which row header was last announced as current. New text from outside goes the other
 * way, through the grid.
 */
#include "dataset_model.h"

#include <cassert>

#include "cell_text.h"
#include "grid_control.h"
#include "grid_speech.h"
#include "platform/db/datasource.h"
#include "platform/db/field_display.h"
#include "platform/forms/guard.h"
#include "platform/forms/qt_text.h"

namespace tf {

DataSetModel::~DataSetModel() {
    // Takes the link off the source, so that it does not report to a model that is gone.
    setDataSource(nullptr);
}

void DataSetModel::setDataSource(TDataSource* source) {
    // The same source again must neither add a second link nor reset the view.
    if (source_ == source)
        return;
    if (source_)
        source_->removeLink(this);
    source_ = source;
    if (source_)
        source_->addLink(this);
    // Needed for a null source too: the view then drops its rows.
    reset();
}

TDataSet* DataSetModel::activeDataSet() const {
    TDataSet* ds = source_ ? source_->dataSet() : nullptr;
    return ds && ds->active() ? ds : nullptr;
}

// recNo() serves as the row without an offset. An open dataset without records has no current row
// and gives -1, like a closed one.
int DataSetModel::currentRow() const {
    TDataSet* ds = activeDataSet();
    return ds && ds->recordCount() > 0 ? static_cast<int>(ds->recNo()) : -1;
}

TDataSetState DataSetModel::state() const {
    TDataSet* ds = activeDataSet();
    return ds ? ds->state() : TDataSetState::dsInactive;
}

// A valid parent is a cell, and cells of a table have no children.
int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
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
    // The column check also covers the empty column shown when there are no fields: column 0 is
    // not below a count of 0, so field() is not called.
    if (!ds || !index.isValid() || static_cast<std::size_t>(index.column()) >= ds->fieldCount())
        return {};
    const TField& field = ds->field(static_cast<std::size_t>(index.column()));
    switch (role) {
        case Qt::DisplayRole:
            return cellText(field, index.row());
        case Qt::AccessibleTextRole: {
            // An empty cell is read as such, rather than passed over in a row read whole.
            const QString text = cellText(field, index.row());
            return text.isEmpty() ? blankWords() : text;
        }
        case Qt::AccessibleDescriptionRole:
            return grid_.cellDescription(index);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::AlignVCenter |
                (alignment(field) == TAlignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft));
        // Qt::EditRole ends here as well, although setData takes it: the model gives out no
        // separate text for editing.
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
        if (!ds || section != currentRow())
            return QString();
        return recordStateWords(ds->state());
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
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // Starts false, so that a call which brings no answer from the grid counts as not stored.
    bool stored = false;
    guarded([&] { stored = grid_.cellTextFromOutside(index, value.toString()); });
    return stored;
}

void DataSetModel::dataEvent(DataEvent event, const TField*) {
    switch (event) {
        case DataEvent::ActiveChanged:
            // The reset comes first, so that the grid, when told, finds the new row and column
            // counts in the model.
            reset();
            grid_.columnsChanged();
            grid_.currentRecordChanged();
            grid_.readingChanged();
            break;
        case DataEvent::RecordChanged:
            // The dataset may already be on a row the view has not been told of, and an index for
            // it would be invalid. The grid is told in either case.
            if (const int row = currentRow(); row >= 0 && row < rows_)
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            grid_.currentValuesChanged();
            break;
        case DataEvent::StateChanged:
            indicatorChanged();
            grid_.stateChanged();
            break;
        case DataEvent::Scrolled:
            indicatorChanged();
            grid_.currentRecordChanged();
            break;
        // Nothing is signalled to the view here: the grid is asked to hand over input it still
        // holds.
        case DataEvent::UpdateRecord:
            grid_.writePendingInput();
            break;
    }
}

void DataSetModel::rowsChanged(RowsChange change, std::size_t first, std::size_t count) {
    // An arrival of no rows still says something about the reading, so it must be caught before
    // the general test for zero below.
    if (change == RowsChange::Arrived && count == 0) {
        grid_.readingChanged();
        return;
    }
    if (count == 0)
        return;
    const int from = static_cast<int>(first);
    // Qt's ranges include their last row: first 3 and count 2 give 3 to 4.
    const int last = static_cast<int>(first + count) - 1;
    // Told before rows_ or the view changes, so the grid still sees the old row numbers.
    if (change != RowsChange::Arrived)
        grid_.rowsReported(change, from);
    switch (change) {
        case RowsChange::Changed:
            assert(last < rows_);
            emit dataChanged(index(from, 0), index(last, columnCount() - 1));
            if (const int row = currentRow(); row >= from && row <= last)
                grid_.currentValuesChanged();
            return;
        case RowsChange::Inserted:
            assert(from <= rows_);
            addRows(from, last);
            // A row inserted at the indicator's place pushes it down too: with the indicator on 5,
            // one row inserted at 5 moves it to 6.
            if (indicatorRow_ >= from)
                indicatorRow_ += static_cast<int>(count);
            break;
        case RowsChange::Arrived:
            // Arriving rows join at the end, so the indicator row keeps its number.
            assert(from == rows_);
            addRows(from, last);
            grid_.readingChanged();
            return;  // nothing current moved
        case RowsChange::Removed:
            assert(last < rows_);
            // The grid hears of it while the rows are still in the model.
            grid_.rowsLeaving(from, last);
            reshaping_ = true;
            beginRemoveRows({}, from, last);
            rows_ -= static_cast<int>(count);
            endRemoveRows();
            reshaping_ = false;
            // With rows 3 to 4 removed, an indicator on 6 moves to 4; one on 3 or 4 went with its
            // row and becomes -1.
            if (indicatorRow_ > last)
                indicatorRow_ -= static_cast<int>(count);
            else if (indicatorRow_ >= from)
                indicatorRow_ = -1;
            break;
    }
    // The glyph moves to the current record when the dataset tells its state next.
    grid_.currentRecordChanged();
}

// Qt needs the old count at the begin call and the new one at the end call, so rows_ changes
// between them. Rows 3 to 4 add 4 - 3 + 1 = 2.
void DataSetModel::addRows(int first, int last) {
    reshaping_ = true;
    beginInsertRows({}, first, last);
    rows_ += last - first + 1;
    endInsertRows();
    reshaping_ = false;
}

// The indicator cells that changed: the current record's, and the one that was current before.
// Only these two: telling the view about every row would cost as much as the table is long.
void DataSetModel::indicatorChanged() {
    const int now = currentRow();
    // After a move from row 4 to row 7 both are announced. The range check skips -1 and rows the
    // view does not know yet.
    for (int row : {indicatorRow_, now})
        if (row >= 0 && row < rows_)
            emit headerDataChanged(Qt::Vertical, row, row);
    indicatorRow_ = now;
}

void DataSetModel::reset() {
    beginResetModel();
    TDataSet* ds = activeDataSet();
    rows_ = ds ? static_cast<int>(ds->recordCount()) : 0;
    // Old row numbers mean nothing after a reset; the next indicatorChanged() sets the row anew.
    indicatorRow_ = -1;
    endResetModel();
}

}  // namespace tf
