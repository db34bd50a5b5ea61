#include "grid_view.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "dataset_model.h"
#include "grid_accessible.h"
#include "grid_control.h"
#include "platform/forms/guard.h"
#include "platform/forms/operation_scope.h"

namespace tf {

GridView::GridView(GridControl& grid) : grid_(grid) {
    installGridAccessibility();  // before anything asks for the view's interface
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Single cells, so that a press on a title or the indicator chooses no cell; Qt's own keys
    // and clicks select nothing (selectionCommand): the grid sets the selection itself.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    // A million rows cost what a thousand do: every row is as high as every other.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(64);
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

// The view closes the editor itself when someone else makes another cell current. An editor
// that holds the window's focus while a box is up hands it to the view, as it would with the
// window active: else the window, once active again, gives it to its first control.
void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool ours = editor && editor == editor_;
    if (ours)
        editor_ = nullptr;
    if (editor && !editor->hasFocus() && window()->focusWidget() == editor)
        setFocus(Qt::OtherFocusReason);
    QTableView::closeEditor(editor, hint);
    if (ours)
        grid_.cellEditorClosed();
}

// A reset drops every editor without closing it; the grid hears of it as of a closing.
void GridView::reset() {
    const bool had = editor_ != nullptr;
    editor_ = nullptr;
    QTableView::reset();
    if (had)
        grid_.cellEditorClosed();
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

void GridView::focusOutOfGrid(bool next) {
    for (QWidget* w = this;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == this)
            return;
        // The cell editor and the view's own parts sit in the chain too; they are the grid.
        if (isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window())) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void GridView::announceCurrentCell() {
    if (announcing_ || !QAccessible::isActive())
        return;
    announcing_ = true;
    postLater(this, [this] { reportCurrentCellFocused(); });
}

// Readers keep what they were told of a cell; its description is told afresh before the
// focus lands on it, as it may have changed while the focus was elsewhere.
void GridView::reportCurrentCellFocused() {
    announcing_ = false;
    if (!hasFocus())
        return;
    reportCurrentCell(QAccessible::DescriptionChanged);
    reportCurrentCell(QAccessible::Focus);
}

void GridView::reportCurrentCell(QAccessible::Event what) {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !QAccessible::isActive())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(current.row(), current.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(this, what);
    event.setChild(table->indexOfChild(cell));
    QAccessible::updateAccessibility(&event);
}

// Qt reports the table itself as focused after this returns; the cell follows it.
void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    announceCurrentCell();
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // A key whose handling failed is spent, not passed on to the window.
    bool handled = true;
    guarded([&] { handled = grid_.keyDown(event); });
    // Even a key that changed nothing is answered with the cell it leaves the person on; one
    // the grid does not take (a modifier on its own) is not.
    if (handled)
        announceCurrentCell();
    else
        event->ignore();
}

void GridView::mousePressEvent(QMouseEvent* event) {
    // The focus comes first; a grid that cannot take it does nothing more.
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        setFocus(Qt::MouseFocusReason);
    if (!hasFocus() && !(editor_ && editor_->hasFocus()))
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    if (event->button() == Qt::LeftButton && index.isValid())
        guarded([&] { grid_.cellPressed(index, extend); });
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging selects; the current cell stays where the press put it.
    const QModelIndex index = indexAt(event->position().toPoint());
    if ((event->buttons() & Qt::LeftButton) && index.isValid())
        guarded([&] { grid_.cellDragged(index); });
    event->accept();
}

// Qt's own step would list every selected cell to tell assistive technology of the first one,
// which for a whole table of a million rows takes seconds: the grid's rectangle is repainted,
// and readers are told that the selection inside the table changed, once.
void GridView::selectionChanged(const QItemSelection&, const QItemSelection&) {
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::SelectionWithin);
        QAccessible::updateAccessibility(&changed);
    }
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

// Someone else chose the cell: the grid deals with its editor and record first, before the view
// would close the editor of the cell left behind. A cell that moves along with inserted or
// removed rows was chosen by no one.
//
// QTableView's own step is left out on purpose: it reports every new current cell as focused,
// even while another control holds the focus. The report here waits for the rows to settle.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    const auto* rows = dynamic_cast<const DataSetModel*>(model());
    if (!following_ && !(rows && rows->reshaping())) {
        guarded([&] { grid_.cellChosen(current); });
        // Refused: the grid has put the current cell back, and the editor with its text stays
        // where it was; closing it now, as Qt would for the cell left, would lose that text.
        if (currentIndex() != current)
            return;
    }
    QAbstractItemView::currentChanged(current, previous);  // NOLINT(bugprone-parent-virtual-call)
    announceCurrentCell();
}

}  // namespace tf
