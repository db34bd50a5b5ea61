#pragma once
// The widget of TDBGrid: a table view whose keys, clicks and cell editor are the grid's own.
// Tab and Shift+Tab never move the focus out of it.

#include <functional>

#include <QPointer>
#include <QTableView>

namespace tf {

class GridView final : public QTableView {
public:
    GridView();

    // The grid's own handling of a key; false leaves the key to the view.
    void setKeyHandler(std::function<bool(QKeyEvent*)> handler) { keys_ = std::move(handler); }
    // A press of the left button on a data cell, after the view has taken the focus.
    void setCellClickHandler(std::function<void(const QModelIndex&)> handler) {
        click_ = std::move(handler);
    }
    // Told when something other than the grid itself made another cell current (an
    // assistive technology, a test).
    void setCurrentCellListener(std::function<void(const QModelIndex&)> listener) {
        currentCellListener_ = std::move(listener);
    }

    // Moves the current cell without telling the listener: the grid follows its dataset.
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
    std::function<bool(QKeyEvent*)> keys_;
    std::function<void(const QModelIndex&)> click_;
    std::function<void(const QModelIndex&)> currentCellListener_;
    QPointer<QWidget> editor_;
    bool following_ = false;
};

}  // namespace tf
