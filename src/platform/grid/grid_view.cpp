#include "grid_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/forms/guard.h"

namespace tf {

GridView::GridView() {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Single cells, so that a press on a title or the indicator chooses no cell; nothing is ever
    // selected (selectionCommand): the current cell is the one highlight, drawn by the delegate.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // A million rows cost what a thousand do: every row is as high as every other.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(64);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex&,
                                                               const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

void GridView::followTo(const QModelIndex& index) {
    following_ = true;
    setCurrentIndex(index);
    following_ = false;
}

bool GridView::openCellEditor(const QModelIndex& index) {
    if (editor_)
        return true;
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr) && editor_;
}

void GridView::closeCellEditor() {
    if (QWidget* editor = editor_)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The view closes the editor itself when someone else makes another cell current.
void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == editor_)
        editor_ = nullptr;
    QTableView::closeEditor(editor, hint);
}

int GridView::fullyVisibleRows() const {
    const int height = verticalHeader()->defaultSectionSize();
    return height > 0 ? std::max(1, viewport()->height() / height) : 1;
}

int GridView::topVisibleRow() const {
    return std::max(0, rowAt(0));
}

int GridView::bottomVisibleRow() const {
    const int rows = model() ? model()->rowCount() : 0;
    return std::min(rows - 1, topVisibleRow() + fullyVisibleRows() - 1);
}

bool GridView::event(QEvent* event) {
    // Tab and Shift+Tab are the grid's keys, taken before Qt would move the focus with them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

bool GridView::focusNextPrevChild(bool) {
    // Nothing moves the focus out of the grid on its own: not Tab, not a closing editor.
    return true;
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // A key whose handling failed is spent, not passed on to the window.
    bool handled = true;
    if (keys_)
        guarded([&] { handled = keys_(event); });
    if (!handled)
        event->ignore();
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // The focus comes first; a grid that cannot take it does nothing more.
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && click_)
        guarded([&] { click_(index); });
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    // No selection by dragging: the current position is one cell.
    event->accept();
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

// Someone else chose the cell: the grid deals with its editor and record first, before the view
// would close the editor of the cell left behind.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (!following_ && currentCellListener_)
        guarded([&] { currentCellListener_(current); });
    QTableView::currentChanged(current, previous);
}

}  // namespace tf
