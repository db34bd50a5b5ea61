#pragma once
// The rows and fields of a data source's dataset as a Qt table model: one column per field
// titled with the field's name, one row per record, each cell the field's display text. With
// no open dataset it has one empty column and no rows.

#include <functional>

#include <QAbstractTableModel>

#include "platform/db/datalink.h"

namespace tf {

class TDataSet;
class TDataSource;

class DataSetModel final : public QAbstractTableModel, public TDataLink {
public:
    DataSetModel() = default;
    ~DataSetModel() override;

    TDataSource* dataSource() const { return source_; }
    void setDataSource(TDataSource* source);
    // The dataset while it is open; null otherwise.
    TDataSet* activeDataSet() const;

    // Told when another record became current, or the records were read again.
    void setCurrentRecordListener(std::function<void()> listener) {
        currentRecordListener_ = std::move(listener);
    }
    // Told when the dataset opened or closed: the columns are new.
    void setLayoutListener(std::function<void()> listener) {
        layoutListener_ = std::move(listener);
    }
    // Told when the dataset asks its controls for their pending input, and when the current
    // record's values changed.
    void setUpdateRecordListener(std::function<void()> listener) {
        updateRecordListener_ = std::move(listener);
    }
    void setRecordChangedListener(std::function<void()> listener) {
        recordChangedListener_ = std::move(listener);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A cell's new text from outside the grid's own editor (assistive technology): handed to
    // the grid, which applies its rules for a typed change.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void setCellTextHandler(std::function<bool(const QModelIndex&, const QString&)> handler) {
        cellTextHandler_ = std::move(handler);
    }

    void dataEvent(DataEvent event, const TField* field) override;

private:
    void reset();
    void currentRecordChanged();
    void indicatorChanged();

    TDataSource* source_ = nullptr;
    int indicatorRow_ = -1;
    std::function<void()> currentRecordListener_;
    std::function<void()> layoutListener_;
    std::function<void()> updateRecordListener_;
    std::function<void()> recordChangedListener_;
    std::function<bool(const QModelIndex&, const QString&)> cellTextHandler_;
};

}  // namespace tf
