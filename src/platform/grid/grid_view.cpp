#include "grid_view.h"

#include <QHeaderView>

#include "platform/forms/guard.h"

namespace tf {

GridView::GridView() {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(64);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
}

bool GridView::focusNextPrevChild(bool next) {
    // Tab walks the cells left to right, row by row; it stops at either end.
    QAbstractItemModel* m = model();
    QModelIndex at = currentIndex();
    if (!m || !at.isValid())
        return true;
    int columns = m->columnCount();
    int cell = at.row() * columns + at.column() + (next ? 1 : -1);
    if (cell >= 0 && cell < m->rowCount() * columns)
        setCurrentIndex(m->index(cell / columns, cell % columns));
    return true;
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (currentCellListener_)
        guarded([&] { currentCellListener_(current); });
}

}  // namespace tf
