// The grid's keys: which dataset operation or move each key calls. Nothing happens while the
// dataset is closed.
#include <QApplication>
#include <QKeyEvent>

#include "cell_editor.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "grid_view.h"
#include "platform/db/dataset.h"
#include "platform/system/one_operation.h"

namespace tf {

// A new record that nothing has modified yet: in insert, no field assigned, the cell editor's
// text as it was loaded.
bool TDBGrid::untouchedNewRecord() const {
    TDataSet* ds = dataSet();
    return ds && ds->state() == TDataSetState::dsInsert && !ds->modified() && !editing_.changed();
}

bool TDBGrid::atEnd() const {
    TDataSet* ds = dataSet();
    return ds && ds->recNo() + 1 >= ds->recordCount();
}

void TDBGrid::up() {
    TDataSet* ds = dataSet();
    if (untouchedNewRecord() && atEnd())
        ds->cancel();
    else
        ds->moveBy(-1);
}

// Down past the last record appends, where the dataset can take a new record.
void TDBGrid::down() {
    TDataSet* ds = dataSet();
    if (untouchedNewRecord()) {
        if (!atEnd())
            ds->cancel();
        return;
    }
    const std::size_t before = ds->recNo();
    const bool wasEmpty = ds->isEmpty();
    ds->moveBy(1);
    const bool stayed = wasEmpty || (ds->recNo() == before && atEnd());
    if (stayed && (options_ & dgEditing) && ds->canModify())
        ds->append();
}

int TDBGrid::nextTabStop(int fromPosition, int step) const {
    TDataSet* ds = dataSet();
    const int columns = model_->columnCount();
    for (int p = fromPosition + step; p >= 0 && p < columns; p += step) {
        const int c = columnAt(p);
        const auto i = static_cast<std::size_t>(c);
        if (!ds || i >= ds->fieldCount() || !ds->field(i).readOnly())
            return c;
    }
    return -1;
}

// Tab walks the tab-stop columns; past the row's end it moves as Down (or Up) and goes on from
// the row's other end. It never leaves the grid.
void TDBGrid::tab(bool forward) {
    const int step = forward ? 1 : -1;
    const int next = nextTabStop(currentPosition(), step);
    if (next >= 0) {
        goToColumn(next);
        return;
    }
    forward ? down() : up();
    const int wrap = nextTabStop(forward ? -1 : model_->columnCount(), step);
    if (wrap >= 0)
        goToColumn(wrap);
}

bool TDBGrid::keyAction(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        // The keyboard's way out, as widgets that keep Tab for themselves offer it, open dataset
        // or not; leaving is then what a click elsewhere does.
        view_->focusOutOfGrid(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;
    }
    TDataSet* ds = dataSet();
    if (!ds)
        return true;  // a closed dataset: every other key does nothing
    const int columns = model_->columnCount();
    const bool oneColumn = columns == 1;

    if (ctrl) {
        switch (key) {
            case Qt::Key_Home:
                ds->first();
                return true;
            case Qt::Key_End:
                // The wait for the rest of the read is said before it begins.
                if (ds->reading())
                    tell(loadingWords(ds->recordCount()));
                ds->last();
                return true;
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                ds->moveBy(view_->topVisibleRow() - static_cast<std::ptrdiff_t>(ds->recNo()));
                return true;
            case Qt::Key_Down:
            case Qt::Key_PageDown:
                ds->moveBy(view_->bottomVisibleRow() - static_cast<std::ptrdiff_t>(ds->recNo()));
                return true;
            case Qt::Key_Left:
                goToColumn(columnAt(0));
                return true;
            case Qt::Key_Right:
                goToColumn(columnAt(columns - 1));
                return true;
            case Qt::Key_Delete:
                if (!ds->isEmpty() && ds->canModify() && confirmDelete())
                    ds->deleteRecord();
                return true;
            default:
                return false;
        }
    }
    switch (key) {
        case Qt::Key_Up:
            up();
            return true;
        case Qt::Key_Down:
            down();
            return true;
        case Qt::Key_PageUp:
            ds->moveBy(-view_->fullyVisibleRows());
            return true;
        case Qt::Key_PageDown:
            ds->moveBy(view_->fullyVisibleRows());
            return true;
        case Qt::Key_Left:
            goToColumn(columnAt(currentPosition() - 1));
            return true;
        case Qt::Key_Right:
            goToColumn(columnAt(currentPosition() + 1));
            return true;
        case Qt::Key_Home:
            if (oneColumn) {
                ds->first();
            } else {
                goToColumn(columnAt(0));
            }
            return true;
        case Qt::Key_End:
            if (oneColumn) {
                ds->last();
            } else {
                goToColumn(columnAt(columns - 1));
            }
            return true;
        case Qt::Key_Tab:
            tab(true);
            return true;
        case Qt::Key_Backtab:
            tab(false);
            return true;
        case Qt::Key_Insert:
            if ((options_ & dgEditing) && ds->canModify())
                ds->insert();
            return true;
        case Qt::Key_Escape:
            // A changed text goes first; the record's changes only with the next Esc.
            {
                const bool changed = editing_.changed();
                editing_.handle(CellEditing::Event::Revert);
                if (!changed)
                    ds->cancel();
                return true;
            }
        case Qt::Key_F2:
            openEditor();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (editing_.open())
                editing_.handle(CellEditing::Event::Close);  // written first
            else
                openEditor();
            return true;
        case Qt::Key_Delete:
            return true;  // only the open editor deletes, and then this is never reached
        default:
            break;
    }
    // A printable character or Backspace opens the editor and goes to it.
    const QString text = event->text();
    if (key == Qt::Key_Backspace || (!text.isEmpty() && text.at(0).isPrint())) {
        if (!(options_ & dgEditing)) {
            changeRefused(std::nullopt);
            return true;
        }
        if (typedIntoEmptyTable(event))
            return true;
        const bool editorOpenBefore = editor() != nullptr;
        openEditor();
        if (CellEditor* open = editor()) {
            // An editor that opens for this key is announced with its description, which
            // carries a refusal of the key already.
            keyOpensEditor_ = !editorOpenBefore;
            QCoreApplication::sendEvent(open, event);
            keyOpensEditor_ = false;
        } else
            changeRefused(std::nullopt);  // no record could begin: a read-only cell
        return true;
    }
    return false;
}

// A character for an empty table that its field would refuse begins no record: it beeps as the
// editor would, and is spent. True when it was refused.
bool TDBGrid::typedIntoEmptyTable(QKeyEvent* event) {
    const TField* field = currentField();
    if (!dataSet()->isEmpty() || event->key() == Qt::Key_Backspace || !field || field->readOnly())
        return false;
    for (char32_t c : event->text().toUcs4()) {
        if (!acceptsChar(c)) {
            QApplication::beep();
            changeRefused(c);
            return true;
        }
    }
    return false;
}

// Keys pressed while the editor is open: the editor keeps what edits its text; the grid takes
// what moves, ends or drops.
bool TDBGrid::editorKey(QKeyEvent* event) {
    refuseReentry("The grid's editorKey");
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // The caret's keys, until the caret stands at the text's edge with nothing selected:
            // then the column's.
            const bool left = event->key() == Qt::Key_Left;
            const CellEditor* open = editor();
            const bool atEdge = open && !open->hasSelectedText() &&
                                open->cursorPosition() == (left ? 0 : open->text().size());
            if (!ctrl && !atEdge)
                return false;
            break;
        }
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!ctrl)
                return false;
            break;
        case Qt::Key_Delete:
            if (!ctrl)
                return false;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Insert:
        case Qt::Key_F2:
            break;
        default:
            return false;
    }
    return keyDown(event);
}

}  // namespace tf
