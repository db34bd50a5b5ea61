#include "cell_delegate.h"

#include <algorithm>

#include <QFontMetrics>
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

namespace {

// The beginning of `text` that is wider than `width`, or all of it: the style lays out every
// character it is given, however few of them fit, so a long text is cut to a little more than
// fills the cell. The style then ends what it draws with "…" as for any text too wide.
QString widerThan(const QString& text, int width, const QFontMetrics& metrics) {
    qsizetype length = std::max<qsizetype>(16, 2 * width / std::max(1, metrics.averageCharWidth()));
    while (length < text.size() && metrics.horizontalAdvance(text.left(length)) <= width)
        length *= 2;
    if (length >= text.size())
        return text;
    // Never the first half of a pair alone at the end.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

}  // namespace

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = widerThan(option->text, option->rect.width(), option->fontMetrics);
    // The view's own selection state is not what is drawn: the grid highlights the current cell
    // and the cells selected with it, only while it has the focus. Inside a selection the
    // current cell is framed, so that it shows where typing goes.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (grid_.isHighlighted(index))
        option->state |= QStyle::State_Selected;
    if (grid_.isCurrentInSelection(index))
        option->state |= QStyle::State_HasFocus;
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
