#pragma once
// The widget of TDBGrid: a table view whose keys, clicks and cell editor are the grid's own.
// Tab and Shift+Tab never move the focus out of it; Ctrl+Tab and Ctrl+Shift+Tab do. It hands
// input to the grid through Qt's own virtuals (keyPressEvent, mousePressEvent, currentChanged,
// closeEditor), by name.
//
// Assistive technology hears one focus: while the view itself holds the keyboard focus, the
// current cell is the focused object after every key, move, store, delete and closed box; while
// anything else holds it, the view reports no focus at all.

#include <QAccessible>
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

    // Gives the focus to the next (or previous) control of the window's tab order outside the
    // grid; it stays where it is when there is none.
    void focusOutOfGrid(bool next);
    // The current cell is reported focused once control is back in the event loop, if the
    // view holds the focus then: after whatever Qt reports on the way (the table itself when
    // it takes the focus), so that the cell is the last word.
    void announceCurrentCell();
    // Tells assistive technology at once that the current cell changed in this way.
    void reportCurrentCell(QAccessible::Event what);

public:
    void reset() override;

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    void reportCurrentCellFocused();

    GridControl& grid_;
    QPointer<QWidget> editor_;
    bool following_ = false;
    bool announcing_ = false;  // a report of the current cell is on its way
};

}  // namespace tf
