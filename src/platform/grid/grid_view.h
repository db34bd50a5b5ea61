#pragma once
// The widget of TDBGrid: a table view whose keys, clicks and cell editor are the grid's own.
// Tab and Shift+Tab never move the focus out of it. It hands input to the grid through Qt's own
// virtuals (keyPressEvent, mousePressEvent, currentChanged, closeEditor), by name.

#include <QPointer>
#include <QTableView>

namespace tf {

class GridControl;

class GridView final : public QTableView {
public:
    explicit GridView(GridControl& grid);

    // Moves the current cell without telling the grid: the grid follows its dataset.
    void followTo(const QModelIndex& index);

    // The cell editor while it is open.
    QWidget* cellEditor() const { return editor_; }
    bool openCellEditor(const QModelIndex& index);
    void closeCellEditor();
    // Rows shown whole in the viewport, and the first and last of them.
    int fullyVisibleRows() const;
    int topVisibleRow() const;
    int bottomVisibleRow() const;

    // The delegate reports the editor it made.
    void setCellEditor(QWidget* editor) { editor_ = editor; }

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    GridControl& grid_;
    QPointer<QWidget> editor_;
    bool following_ = false;
};

}  // namespace tf
