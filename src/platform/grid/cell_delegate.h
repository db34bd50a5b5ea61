#pragma once
// Draws the grid's cells and makes its cell editor. Keys pressed in the editor go to the grid
// first; the editor never writes into the model by itself.

#include <functional>

#include <QStyledItemDelegate>

namespace tf {

class CellDelegate final : public QStyledItemDelegate {
public:
    struct Host {
        std::function<QWidget*(QWidget* parent, const QModelIndex&)> makeEditor;
        std::function<bool(QKeyEvent*)> editorKey;            // true: the grid took the key
        std::function<bool(const QModelIndex&)> highlighted;  // this cell shows highlighted now
    };
    explicit CellDelegate(Host host);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Host host_;
};

}  // namespace tf
