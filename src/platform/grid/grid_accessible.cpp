/*
 * Presents the table view to assistive technology as one table object whose children are the data
 * cells, the column titles, the record indicators and the corner. A factory, installed once, makes
 * the table object when Qt asks about a GridView. Each part has a number worked out from its row
 * and column. A request for a part goes through that number to a cache of ids, and the part is
 * made and registered with Qt the first time it is wanted. Parts keep only their place and read
 * text, state and geometry from the view and its model when asked, so the cache needs attention
 * only when numbers shift, which the model change event handles.
 */
#include "grid_accessible.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QWindow>

#include "grid_view.h"
#include "platform/system/one_operation.h"

namespace tf {
namespace {

// Decides by the object's real type and ignores the class name Qt passes. Null leaves the object
// to Qt's other factories.
QAccessibleInterface* accessibleGrid(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<GridView*>(object))
        return new GridAccessible(view);
    return nullptr;
}

// The handle belongs to the top-level window, since the view is usually no native window itself;
// it is null until that window has been created.
QWindow* windowOf(const QTableView* view) {
    return view ? view->window()->windowHandle() : nullptr;
}

// `local` of `widget` on the screen, or nothing when none of it shows in `widget`.
QRect onScreen(const QWidget* widget, const QRect& local) {
    if (!widget->isVisible() || !widget->rect().intersects(local))
        return {};
    // The size is not clipped to the widget: in a viewport 100 pixels high, a row 20 high that
    // starts at 95 is still reported 20 high.
    return {widget->mapToGlobal(local.topLeft()), local.size()};
}

// The parts of the table all answer to the table for their parent, and have no parts.
class GridPart : public QAccessibleInterface {
public:
    explicit GridPart(QTableView* view) : view_(view) {}

    // Parts are no QObjects, so Qt cannot find them by object. They are reached by the id they get
    // when the table registers them.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return windowOf(view_); }
    QAccessibleInterface* parent() const override {
        // Asks Qt for the view's interface, which gives the one already cached for it, so cells
        // can reach the table's own cache of parts through it. Null once the view is gone.
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Cleared by Qt when the view is destroyed. A reader may still hold a part then, so the
    // answers that use the view check it first, mostly through isValid().
    QPointer<QTableView> view_;
};

class GridCellAccessible final : public GridPart, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(QTableView* view, const QModelIndex& index)
        : GridPart(view), index_(index) {}

    const QPersistentModelIndex& index() const { return index_; }

    // The persistent index turns invalid when its row or column is removed or the model is reset;
    // the table then drops this object instead of handing it out again.
    bool isValid() const override { return view_ && index_.isValid(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the cell interface is a second base class at another address than
        // `this`, and the caller turns the void pointer straight back into that base.
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            // The model's spoken text wins; the text shown in the cell is used where the model
            // gives none.
            const QString spoken = index_.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? index_.data(Qt::DisplayRole).toString() : spoken;
        }
        if (t == QAccessible::Description)
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    // A text given to the cell goes where typed text goes, through the model.
    void setText(QAccessible::Text, const QString& text) override {
        // Refused while an operation waits: it would begin a second one.
        if (waitTurning())
            return;
        // The view's edit triggers are not involved here, so the editable flag is checked by hand
        // before the model is called.
        if (isValid() && (index_.flags() & Qt::ItemIsEditable))
            view_->model()->setData(index_, text);
    }

    // The cell as it stands in the viewport; nothing while it is scrolled out of it.
    QRect rect() const override {
        if (!isValid())
            return {};
        // visualRect() answers in viewport coordinates, so the viewport, not the view with its
        // headers and frame, is the widget to map from.
        return onScreen(view_->viewport(), view_->visualRect(index_));
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid())
            return s;
        // Scrolled out of view is not hidden: the cell still belongs to its row.
        s.invisible = !view_->isVisible() || view_->isRowHidden(index_.row()) ||
                      view_->isColumnHidden(index_.column());
        const Qt::ItemFlags flags = index_.flags();
        // One flag serves both: a cell that can be selected can also become the current one, which
        // is what is reported as focused below.
        s.selectable = s.focusable = (flags & Qt::ItemIsSelectable) != 0;
        s.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
        s.multiSelectable = view_->selectionMode() == QAbstractItemView::MultiSelection;
        s.selected = isSelected();
        // Follows the view's current cell and does not ask whether the keyboard focus is in the
        // view.
        s.focused = view_->currentIndex() == index_;
        s.editable = (flags & Qt::ItemIsEditable) != 0;
        // An invalid value means the cell has no check box. A box the user may not change is still
        // reported as checked, only not as checkable.
        const QVariant check = index_.data(Qt::CheckStateRole);
        s.checkable = (flags & Qt::ItemIsUserCheckable) && check.isValid();
        s.checked = check.isValid() && check.toInt() == Qt::Checked;
        return s;
    }

    bool isSelected() const override {
        // A view has no selection model while it has no model, hence the test before the call.
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index_);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        // Row -1 stands for the line of titles and, below, column -1 for the indicators, as in the
        // table's numbering.
        return header(-1, index_.column());
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        return header(index_.row(), -1);
    }
    // This and rowIndex() give -1 once the cell's row or column is gone.
    int columnIndex() const override { return index_.column(); }
    int rowIndex() const override { return index_.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // The table's own header object, not a new one on every call.
    QList<QAccessibleInterface*> header(int row, int column) const {
        // The cast also covers a view that is gone: parent() is then null and the list stays
        // empty.
        auto* grid = dynamic_cast<GridAccessible*>(parent());
        if (!isValid() || !grid)
            return {};
        if (QAccessibleInterface* h = grid->partAt(row, column))
            return {h};
        return {};
    }

    // Persistent, so that it moves with its record when rows are inserted or removed above; a
    // plain index would then point at another cell.
    QPersistentModelIndex index_;
};

// A column title or a record's indicator.
class GridHeaderAccessible final : public GridPart {
public:
    GridHeaderAccessible(QTableView* view, Qt::Orientation orientation, int section)
        : GridPart(view), orientation_(orientation), section_(section) {}

    // Together with section(), this is what the table needs to work out the header's number.
    Qt::Orientation orientation() const { return orientation_; }
    int section() const { return section_; }

    bool isValid() const override {
        if (!view_ || !view_->model())
            return false;
        const int count = orientation_ == Qt::Horizontal ? view_->model()->columnCount()
                                                         : view_->model()->rowCount();
        // Only the upper end needs a test: the table makes headers with sections from 0 up. A
        // header whose section is past the end after a removal becomes invalid here.
        return section_ < count;
    }
    QAccessible::Role role() const override {
        return orientation_ == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        const QAbstractItemModel* model = view_->model();
        if (t == QAccessible::Name) {
            const QString spoken =
                model->headerData(section_, orientation_, Qt::AccessibleTextRole).toString();
            // Without a role, headerData() gives the displayed title, used when there is no spoken
            // one.
            return spoken.isEmpty() ? model->headerData(section_, orientation_).toString() : spoken;
        }
        if (t == QAccessible::Description)
            return model->headerData(section_, orientation_, Qt::AccessibleDescriptionRole)
                .toString();
        return {};
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        const QHeaderView* h = header();
        // `section_` is the model's number for the column, not its place on screen, so the
        // rectangle follows a title the user has dragged elsewhere while its child number stays
        // the same.
        const int at = h->sectionViewportPosition(section_);
        const int size = h->sectionSize(section_);
        const QRect local = orientation_ == Qt::Horizontal
                                ? QRect(at, 0, size, h->viewport()->height())
                                : QRect(0, at, h->viewport()->width(), size);
        return onScreen(h->viewport(), local);
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        // The order of the tests counts: header() uses the view unchecked, so isValid() must have
        // passed first.
        s.invisible = !isValid() || !header()->isVisible() || header()->isSectionHidden(section_);
        return s;
    }

private:
    QHeaderView* header() const {
        return orientation_ == Qt::Horizontal ? view_->horizontalHeader() : view_->verticalHeader();
    }

    Qt::Orientation orientation_;
    // A plain number that does not move with the data: after a row is inserted above, this
    // indicator stands for the record now at that place, unlike a cell, which follows its own.
    int section_;
};

// The corner where the two headers meet.
class GridCornerAccessible final : public GridPart {
public:
    using GridPart::GridPart;

    bool isValid() const override { return view_; }
    QAccessible::Role role() const override { return QAccessible::Pane; }
    QString text(QAccessible::Text) const override { return {}; }
    QRect rect() const override {
        // Without both headers on show there is no corner; the grid's options can hide either of
        // them.
        if (!view_ || state().invisible)
            return {};
        // In the view's own coordinates, inside its frame: with a frame of 1, indicators 12 wide
        // and titles 20 high, it is the 12 by 20 rectangle at (1, 1).
        const QRect local(view_->frameWidth(), view_->frameWidth(),
                          view_->verticalHeader()->width(), view_->horizontalHeader()->height());
        return onScreen(view_, local);
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !view_ || !view_->isVisible() || !view_->horizontalHeader()->isVisible() ||
                      !view_->verticalHeader()->isVisible();
        return s;
    }
};

}  // namespace

void installGridAccessibility() {
    // The static is initialised once, so repeated calls install nothing more. The comma gives the
    // initialiser a value, as installFactory() returns none.
    static const bool installed = (QAccessible::installFactory(&accessibleGrid), true);
    Q_UNUSED(installed);
}

GridAccessible::GridAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}

GridAccessible::~GridAccessible() {
    // The parts are registered with Qt by id and would stay there after the table object that made
    // them.
    forgetChildren();
}

QTableView* GridAccessible::view() const {
    // The constructor takes nothing but a QTableView, which makes the unchecked cast valid.
    return static_cast<QTableView*>(widget());
}

void* GridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int GridAccessible::rowCount() const {
    // TDBGrid gives the view its model only in loaded() and takes it away again in its destructor,
    // so no model is a normal state here and counts as an empty table.
    return view()->model() ? view()->model()->rowCount() : 0;
}

int GridAccessible::columnCount() const {
    return view()->model() ? view()->model()->columnCount() : 0;
}

// The numbers are ints, as the view's own events carry them: a table of hundreds of millions of
// rows has more parts than an int counts, and those past it have no number (-1) and are no child.
int GridAccessible::indexOf(int row, int column) const {
    // Each line has one number more than there are columns, for its indicator, and the titles form
    // a line above the rows. With 3 columns the corner is 0, the titles 1 to 3, the first
    // indicator 4 and its cells 5 to 7. The sum is done in 64 bits so that it cannot overflow
    // before the limit is tested.
    const qint64 index = (qint64{row} + 1) * (qint64{columnCount()} + 1) + column + 1;
    return index <= std::numeric_limits<int>::max() ? static_cast<int>(index) : -1;
}

QAccessibleInterface* GridAccessible::partAt(int row, int column) const {
    // Takes -1 for a header row or column and does not check the upper ends; cellAt() does that
    // for callers with numbers from outside.
    const int index = indexOf(row, column);
    return index < 0 ? nullptr : child(index);
}

int GridAccessible::childCount() const {
    if (!view()->model())
        return 0;
    // The titles, indicators and corner count even while hidden: a table of 3 columns and no rows
    // has 4 parts.
    const qint64 count = (qint64{rowCount()} + 1) * (qint64{columnCount()} + 1);
    return static_cast<int>(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

QAccessibleInterface* GridAccessible::child(int index) const {
    // Also the guard for a missing model: childCount() is then 0 and no index passes, so the code
    // below uses the model unchecked.
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto known = children_.constFind(index); known != children_.cend()) {
        // Qt owns the object and the cache holds only its id, so the object is looked up again and
        // must still answer to this number.
        QAccessibleInterface* part = QAccessible::accessibleInterface(*known);
        if (part && part->isValid() && indexOfChild(part) == index)
            return part;
        // Moved or gone while no reader was told of the change (modelChange renumbers).
        QAccessible::deleteAccessibleInterface(*known);
        // Erased after the deletion, which still reads the id through this iterator.
        children_.erase(known);
    }
    // The inverse of indexOf(): with 3 columns, index 6 gives row 6 / 4 - 1 = 0 and column 6 % 4 -
    // 1 = 1. A result of -1 means a header.
    const int columns = columnCount() + 1;
    const int row = index / columns - 1;
    const int column = index % columns - 1;
    QAccessibleInterface* made = nullptr;
    if (row < 0 && column < 0)
        made = new GridCornerAccessible(view());
    else if (row < 0)
        made = new GridHeaderAccessible(view(), Qt::Horizontal, column);
    else if (column < 0)
        made = new GridHeaderAccessible(view(), Qt::Vertical, row);
    else
        made = new GridCellAccessible(view(), view()->model()->index(row, column));
    // Registering hands the object to Qt and gives it the id readers know it by. From here on it
    // is released through deleteAccessibleInterface(), never by a plain delete.
    children_.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int GridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Anything else inside the view (its viewport, the cell editor's way up) is no child here.
    if (const auto* cell = dynamic_cast<const GridCellAccessible*>(child)) {
        // The view may have been given another model since the cell was made; its row and column
        // would mean nothing in that one.
        if (!cell->isValid() || cell->index().model() != view()->model())
            return -1;
        return indexOf(cell->index().row(), cell->index().column());
    }
    if (const auto* header = dynamic_cast<const GridHeaderAccessible*>(child)) {
        if (!header->isValid())
            return -1;
        return header->orientation() == Qt::Horizontal ? indexOf(-1, header->section())
                                                       : indexOf(header->section(), -1);
    }
    if (dynamic_cast<const GridCornerAccessible*>(child))
        return 0;
    return -1;
}

QAccessibleInterface* GridAccessible::childAt(int x, int y) const {
    const QWidget* viewport = view()->viewport();
    // The point arrives in screen coordinates while indexAt() expects the viewport's. The answer
    // is a data cell or null, never a header.
    const QModelIndex index = view()->indexAt(viewport->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface* GridAccessible::focusChild() const {
    // The current cell is the answer whether or not the view itself holds the keyboard focus.
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

QAccessibleInterface* GridAccessible::cellAt(int row, int column) const {
    // Without these tests a number out of range would name some other part: with 3 columns, row 0
    // and column 3 give index 8, the indicator of row 1, and column -1 gives the row's own
    // indicator.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    return partAt(row, column);
}

QString GridAccessible::columnDescription(int column) const {
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString()
                           : QString();
}

QString GridAccessible::rowDescription(int row) const {
    return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
}

namespace {

QItemSelection selectionOf(const QTableView* view) {
    // An empty selection stands in while the view has no model and so no selection model; the
    // callers then need no test of their own.
    return view->selectionModel() ? view->selectionModel()->selection() : QItemSelection();
}

// Rows from first to last, ascending and apart.
using Spans = std::vector<std::pair<int, int>>;

// The rows selected in `column`.
Spans rowsSelectedIn(const QItemSelection& selection, int column) {
    Spans spans;
    for (const QItemSelectionRange& range : selection)
        if (range.left() <= column && column <= range.right())
            spans.emplace_back(range.top(), range.bottom());
    // Sorted by first row, so that a span can only meet the last one merged. Rows 0-2 and 3-5
    // adjoin and become 0-5, while 7-9 stays apart. A span inside an earlier one must not shorten
    // it, which is why the later end is kept.
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

// The rows in both lists, each of which must be ascending and apart. It walks them side by side
// and moves on in the one whose span ends first, as that span can meet nothing further. For 0-5,
// 8-9 against 3-8 it gives 3-5 and 8-8.
Spans common(const Spans& a, const Spans& b) {
    Spans both;
    for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const int first = std::max(a[i].first, b[j].first);
        const int last = std::min(a[i].second, b[j].second);
        if (first <= last)
            both.emplace_back(first, last);
        (a[i].second < b[j].second ? i : j)++;
    }
    return both;
}

}  // namespace

// The grid selects a rectangle as one range per column, as its columns may stand in another
// order on the screen: a whole row is one selected in every column.
std::vector<std::pair<int, int>> GridAccessible::wholeRows() const {
    const QItemSelection selection = selectionOf(view());
    const int columns = columnCount();
    if (columns == 0 || selection.isEmpty())
        return {};
    // Keeps, column by column, only the rows still shared: 2-6 in the first column and 4-9 in the
    // second leave 4-6. The work is on spans, so its cost grows with columns and ranges, not with
    // the rows selected.
    Spans rows = rowsSelectedIn(selection, 0);
    for (int column = 1; column < columns && !rows.empty(); ++column)
        rows = common(rows, rowsSelectedIn(selection, column));
    return rows;
}

bool GridAccessible::isColumnSelected(int column) const {
    const Spans rows = rowsSelectedIn(selectionOf(view()), column);
    // Relies on the spans being merged: a column selected in adjoining pieces still comes out as
    // one span from the first row to the last. A table without rows has no selected column.
    return rowCount() > 0 && rows.size() == 1 && rows.front() == std::pair(0, rowCount() - 1);
}

int GridAccessible::selectedCellCount() const {
    int count = 0;
    // Added up from the ranges without visiting a cell, and not limited as the list of cells below
    // is.
    for (const QItemSelectionRange& range : selectionOf(view()))
        count += range.width() * range.height();
    return count;
}

QList<QAccessibleInterface*> GridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (const QItemSelectionRange& range : selectionOf(view()))
        for (int row = range.top(); row <= range.bottom(); ++row)
            for (int column = range.left(); column <= range.right(); ++column) {
                // Each cell listed is made and registered as an object, so selecting all of a huge
                // table must not list everything; a reader gets the first ones and the full number
                // from selectedCellCount().
                if (cells.size() >= kListedSelectedCells)
                    return cells;
                if (QAccessibleInterface* cell = cellAt(row, column))
                    cells.append(cell);
            }
    return cells;
}

int GridAccessible::selectedRowCount() const {
    int count = 0;
    for (const auto& [first, last] : wholeRows())
        count += last - first + 1;
    return count;
}

QList<int> GridAccessible::selectedRows() const {
    QList<int> rows;
    for (const auto& [first, last] : wholeRows())
        for (int row = first; row <= last; ++row) {
            // The same limit as for cells, here for the length of the list; selectedRowCount()
            // still counts every whole row.
            if (rows.size() >= kListedSelectedCells)
                return rows;
            rows.append(row);
        }
    return rows;
}

bool GridAccessible::isRowSelected(int row) const {
    // Works on spans, not on selectedRows(), so a row beyond that list's limit is still found.
    const Spans rows = wholeRows();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&](const auto& span) { return span.first <= row && row <= span.second; });
}

int GridAccessible::selectedColumnCount() const {
    return static_cast<int>(selectedColumns().size());
}

QList<int> GridAccessible::selectedColumns() const {
    QList<int> columns;
    for (int column = 0; column < columnCount(); ++column)
        if (isColumnSelected(column))
            columns.append(column);
    return columns;
}

// Rows or columns that come or go renumber the parts after them. A part keeps its object, and
// so what a reader holds of it (the current cell while rows arrive), under its new number; one
// whose row, column or section went is dropped. After a reset, every part is made again.
void GridAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    switch (event->modelChangeType()) {
        case QAccessibleTableModelChangeEvent::DataChanged:
            // Parts read their text and state from the model when asked, so changed values leave
            // nothing to update here.
            return;
        case QAccessibleTableModelChangeEvent::ModelReset:
            // Headers know only a section number and could still look valid after a reset, so all
            // parts go, not just those whose index died.
            forgetChildren();
            return;
        default:
            break;
    }
    // Built as a second table because a new number may be the old one of a part not yet visited.
    // With 3 columns, a row inserted above moves the cell at row 2, column 0 from 13 to 17, which
    // was the number of the cell below it.
    QHash<int, QAccessible::Id> renumbered;
    for (auto it = children_.cbegin(); it != children_.cend(); ++it) {
        QAccessibleInterface* part = QAccessible::accessibleInterface(it.value());
        // The persistent indexes and the column count already reflect the change, so this is the
        // part's new number.
        const int index = part && part->isValid() ? indexOfChild(part) : -1;
        // Two parts can end up with one number; the first keeps it and the other is deleted, so
        // that no registered object is left without an entry.
        if (index < 0 || renumbered.contains(index))
            QAccessible::deleteAccessibleInterface(it.value());
        else
            renumbered.insert(index, it.value());
    }
    children_ = std::move(renumbered);
}

void GridAccessible::forgetChildren() const {
    // Deletes the objects first and clears the ids after, as the ids are the only way to reach
    // them.
    for (const QAccessible::Id id : std::as_const(children_))
        QAccessible::deleteAccessibleInterface(id);
    children_.clear();
}

}  // namespace tf
