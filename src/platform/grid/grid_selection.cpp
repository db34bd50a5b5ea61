// The selected cells: Shift with the keys that move, Shift+click, a drag and Ctrl+A choose a
// rectangle of cells; Ctrl+C copies it (or the current cell) as spreadsheets read it. The
// current cell moves by the grid's one way of moving and stays a corner of the rectangle.
#include <algorithm>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMimeData>

#include "dataset_model.h"
#include "dbgrid.h"
#include "grid_view.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/forms/progress_box.h"
#include "platform/forms/qt_text.h"
#include "platform/system/cell_table_text.h"
#include "platform/system/exception.h"
#include "platform/system/memory_limit.h"
#include "platform/system/one_operation.h"

namespace tf {
namespace {

// Past this size a copy goes without its HTML table: spreadsheets read a table that large
// slowly or not at all, and take the text as well.
constexpr std::size_t kCopiedHtmlLimit = std::size_t{32} << 20;
// The text is held twice while it is handed over, and the clipboard converts it for each
// program that asks: four times its size at the most.
constexpr std::size_t kCopyHeldTimes = 4;
// How many rows of a copy foretell the size of the rest.
constexpr std::size_t kForetellingRows = 64;

[[noreturn]] void refuseCopy(std::size_t fit, std::size_t rows) {
    throw EDatabaseError("The selection is too large to copy: " + std::to_string(fit) + " of its " +
                         std::to_string(rows) +
                         " rows fit into the memory the program may use; select fewer rows");
}

}  // namespace

bool TDBGrid::movesCurrentCell(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

// The keys of the selection around the grid's keys: a key that moves does so with Shift as
// without it, and with Shift extends the selection to where it landed; any other key the grid
// takes ends the selection.
bool TDBGrid::keyDown(QKeyEvent* event) {
    refuseReentry("The grid's keyDown");
    news_.actionStarted(dataSet() && dataSet()->modified());
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    if (ctrl && !shift && dataSet()) {
        switch (event->key()) {
            case Qt::Key_A:
                // All means every row: the rest of a read under way is waited for, as by
                // Ctrl+End, and said before.
                if (dataSet()->reading()) {
                    tell(loadingWords(dataSet()->recordCount()));
                    dataSet()->fetchAll();
                }
                select({{}, {}, true});
                return true;
            case Qt::Key_C:
                copySelection();
                return true;
            case Qt::Key_V:
                clearSelection();
                paste();
                return true;
            default:
                break;
        }
    }
    const bool extend = shift && movesCurrentCell(event->key()) && dataSet();
    const Spot anchor = selection_ && !selection_->all ? selection_->anchor : currentSpot();
    const bool taken = keyAction(event);
    if (!taken)
        return false;
    if (extend && dataSet() && !dataSet()->isEmpty())
        select({anchor, currentSpot()});
    else
        clearSelection();
    return true;
}

TDBGrid::Spot TDBGrid::currentSpot() const {
    return {static_cast<int>(currentRecord()), currentPosition()};
}

void TDBGrid::cellDragged(const QModelIndex& index) {
    if (!dragFrom_)
        return;
    const Spot to{index.row(), view_->horizontalHeader()->visualIndex(index.column())};
    if (to.row == dragFrom_->row && to.position == dragFrom_->position) {
        clearSelection();
        return;
    }
    select({*dragFrom_, to});
}

void TDBGrid::select(Selection selection) {
    selection_ = selection;
    showSelection();
}

void TDBGrid::clearSelection() {
    dragFrom_.reset();
    if (!selection_)
        return;
    selection_.reset();
    showSelection();
}

TDBGrid::CellRect TDBGrid::selectedRect() const {
    TDataSet* ds = dataSet();
    const int rows =
        ds ? static_cast<int>(std::min<std::size_t>(ds->recordCount(), model_->rowCount())) : 0;
    if (rows == 0)
        return {};
    if (!selection_) {
        const Spot at = currentSpot();
        return {at.row, at.row, at.position, at.position};
    }
    if (selection_->all)
        return {0, rows - 1, 0, model_->columnCount() - 1};
    const Spot& a = selection_->anchor;
    const Spot& b = selection_->end;
    // Rows may have gone since the selection was made.
    return {std::min(std::min(a.row, b.row), rows - 1), std::min(std::max(a.row, b.row), rows - 1),
            std::min(a.position, b.position), std::max(a.position, b.position)};
}

bool TDBGrid::isSelected(const QModelIndex& index) const {
    if (!selection_ || !index.isValid())
        return false;
    const CellRect rect = selectedRect();
    const int position = view_->horizontalHeader()->visualIndex(index.column());
    return index.row() >= rect.top && index.row() <= rect.bottom && position >= rect.left &&
           position <= rect.right;
}

bool TDBGrid::isCurrentInSelection(const QModelIndex& index) const {
    return selection_ && index == view_->currentIndex() && isHighlighted(index);
}

// The view's selection model holds the rectangle too, one range a column, so that assistive
// technology can ask which cells are selected; the grid draws from its own.
void TDBGrid::showSelection() {
    QItemSelectionModel* model = view_->selectionModel();
    if (!model)
        return;
    QItemSelection cells;
    const CellRect rect = selectedRect();
    if (selection_) {
        for (int p = rect.left; p <= rect.right && rect.rows() > 0; ++p) {
            const int column = columnAt(p);
            cells.select(model_->index(rect.top, column), model_->index(rect.bottom, column));
        }
    }
    model->select(cells, QItemSelectionModel::ClearAndSelect);
    view_->viewport()->update();
    describeCurrentCell();
}

// Each value as its cell shows it, in full: the field's display text (the locale's numbers
// and dates), with no mark for a cut or for invisible characters. Null and empty both give an
// empty cell. The text is built once and handed over as it is; the HTML table goes with it only
// while it stays small enough for spreadsheets to take it. A copy that goes on for a while
// shows its progress and can be cancelled; one larger than the memory the program may use is
// refused before it takes that memory.
void TDBGrid::copySelection() {
    refuseReentry("The grid's copySelection");
    TDataSet* ds = dataSet();
    const CellRect rect = selectedRect();
    if (!ds || rect.rows() <= 0 || ds->fieldCount() == 0)
        return;
    const std::size_t budget = copyBudget_ ? copyBudget_ : memoryBudget();
    ProgressSteps progress(
        QStringLiteral("Copying %1 rows").arg(countText(static_cast<std::size_t>(rect.rows()))),
        static_cast<std::size_t>(rect.rows()));
    std::string text;
    std::string html(cell_table::kHtmlStart);
    bool withHtml = true;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        const auto done = static_cast<std::size_t>(row - rect.top);
        progress.at(done);
        if (withHtml)
            html += "<tr>";
        for (int p = rect.left; p <= rect.right; ++p) {
            const auto column = static_cast<std::size_t>(columnAt(p));
            const std::string value =
                column < ds->fieldCount() ? ds->field(column).displayTextAt(row) : std::string();
            if (p > rect.left)
                text += '\t';
            cell_table::appendCell(text, value);
            if (withHtml)
                cell_table::appendHtmlCell(html, value);
        }
        text += '\n';
        if (withHtml)
            html += "</tr>";
        // After the first rows, the sizes they foretell: the text is given its room at once
        // (growing it would hold it three times over for a moment), and an HTML table that
        // would pass its limit is not begun.
        const std::size_t rows = static_cast<std::size_t>(rect.rows());
        if (done + 1 == kForetellingRows && rows > kForetellingRows) {
            const std::size_t textRow = text.size() / kForetellingRows + 1;
            if (withHtml && html.size() / kForetellingRows * rows > kCopiedHtmlLimit)
                withHtml = false;
            const std::size_t htmlRow = withHtml ? html.size() / kForetellingRows + 1 : 0;
            if ((kCopyHeldTimes * textRow + htmlRow) * rows > budget)
                refuseCopy(budget / (kCopyHeldTimes * textRow + htmlRow), rows);
            text.reserve(textRow * rows / 10 * 11);
        }
        if (withHtml && html.size() > kCopiedHtmlLimit)
            withHtml = false;
        if (!withHtml && !html.empty())
            std::string().swap(html);
        if (kCopyHeldTimes * text.size() + html.size() > budget)
            refuseCopy(done, static_cast<std::size_t>(rect.rows()));
    }
    auto* data = new QMimeData;
    // The text as UTF-8 bytes, as it is built: Qt hands it out as text/plain.
    data->setData(QStringLiteral("text/plain"),
                  QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    std::string().swap(text);
    if (withHtml) {
        html += cell_table::kHtmlEnd;
        data->setHtml(qtText(html));
    }
    QApplication::clipboard()->setMimeData(data);
}

}  // namespace tf
