#include "cell_delegate.h"

#include <QKeyEvent>

#include "grid_control.h"
#include "platform/forms/guard.h"

namespace tf {

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    return grid_.createCellEditor(parent, index);
}

// The grid loads the editor's text, and writes it when the dataset asks for pending input or
// its keys say so: never the view on its own.
void CellDelegate::setEditorData(QWidget*, const QModelIndex&) const {}
void CellDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The grid has no selection of its own: the one highlighted cell is the current one, and
    // only while the grid has the focus.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (grid_.isHighlighted(index))
        option->state |= QStyle::State_Selected;
}

bool CellDelegate::eventFilter(QObject* object, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            // A key whose handling failed is spent: it must not reach the view a second time.
            bool taken = true;
            guarded([&] { taken = grid_.editorKey(static_cast<QKeyEvent*>(event)); });
            return taken;
        }
        case QEvent::FocusOut:
            // Leaving the editor is the grid's business, not a reason to write or close.
            return false;
        default:
            return QStyledItemDelegate::eventFilter(object, event);
    }
}

}  // namespace tf
