#pragma once
// Draws the grid's cells and makes its cell editor. Keys pressed in the editor go to the grid
// first; the editor never writes into the model by itself.

#include <QStyledItemDelegate>

namespace tf {

class GridControl;

class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(GridControl& grid) : grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    GridControl& grid_;
};

}  // namespace tf
