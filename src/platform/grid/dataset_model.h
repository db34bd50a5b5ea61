#pragma once
// The rows and fields of a data source's dataset as a Qt table model: one column per field
// titled with the field's name, one row per record, each cell the field's display text. With
// no open dataset it has one empty column and no rows.
//
// It tells the view what changed row by row, as the dataset reports it; only opening and
// closing the dataset reset it. What the grid must do about a change it hears by name through
// GridControl.

#include <QAbstractTableModel>

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"

namespace tf {

class GridControl;
class TDataSource;

class DataSetModel final : public QAbstractTableModel, public TDataLink {
public:
    explicit DataSetModel(GridControl& grid) : grid_(grid) {}
    ~DataSetModel() override;

    TDataSource* dataSource() const { return source_; }
    void setDataSource(TDataSource* source);
    // The dataset while it is open; null otherwise.
    TDataSet* activeDataSet() const;
    // The current record's row and its state, for the indicator; row -1 when there is none.
    int currentRow() const;
    TDataSetState state() const;
    // True while rows are being inserted or removed: a current cell that moves then moves with
    // them, and is no choice of anyone's.
    bool reshaping() const { return reshaping_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A cell's new text from outside the grid's own editor (assistive technology): handed to
    // the grid, which applies its rules for a typed change.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void dataEvent(DataEvent event, const TField* field) override;
    void rowsChanged(RowsChange change, std::size_t first, std::size_t count) override;

private:
    void reset();
    void indicatorChanged();
    // Rows [first, last] are new to the view; the caller keeps the indicator row in step.
    void addRows(int first, int last);

    GridControl& grid_;
    TDataSource* source_ = nullptr;
    int rows_ = 0;  // as the view knows them: the dataset has changed before it tells
    int indicatorRow_ = -1;
    bool reshaping_ = false;
};

}  // namespace tf
