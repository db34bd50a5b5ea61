// The cell editor, clicks on cells, leaving the grid and the delete confirmation.
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>

#include "cell_editor.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "grid_view.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field_display.h"
#include "platform/forms/guard.h"
#include "platform/forms/message_box.h"
#include "platform/forms/qt_text.h"

namespace tf {
namespace {

// Eats the mouse presses and releases of one widget until the next release: the press that
// moved the focus out of the grid must not click what it landed on when leaving failed.
class SwallowClick final : public QObject {
public:
    explicit SwallowClick(QWidget* target) : QObject(target) { target->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                return true;
            case QEvent::MouseButtonRelease:
                deleteLater();
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

bool TDBGrid::hasFocusWithin() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == view_ || view_->isAncestorOf(focus));
}

CellEditor* TDBGrid::editor() const {
    // Every editor the view holds is one the grid made.
    return static_cast<CellEditor*>(view_->cellEditor());
}

QWidget* TDBGrid::makeEditor(QWidget* parent) {
    auto* editor = new CellEditor(parent, {[this] { return mayChangeCell(); },
                                           [this](char32_t c) {
                                               TField* field = currentField();
                                               return field && field->isValidChar(c);
                                           }});
    if (TField* field = currentField())
        if (int limit = editorLimit(*field))
            editor->setMaxLength(limit);
    view_->setCellEditor(editor);
    return editor;
}

// Asked before every change of the editor's text: a field that can take one, then the data
// source's auto-edit; the change is allowed only when a record is being changed.
bool TDBGrid::mayChangeCell() {
    TDataSet* ds = dataSet();
    TField* field = currentField();
    if (!ds || !field || field->readOnly() || !editableInCell(*field) || !(options_ & dgEditing))
        return false;
    dataSource()->edit();
    return ds->state() == TDataSetState::dsEdit || ds->state() == TDataSetState::dsInsert;
}

void TDBGrid::openEditor() {
    TDataSet* ds = dataSet();
    if (editor() || !ds || !(options_ & dgEditing))
        return;
    if (ds->recordCount() == 0)
        return;
    view_->followTo(model_->index(static_cast<int>(ds->recNo()), currentColumn()));
    if (view_->openCellEditor(view_->currentIndex()))
        loadEditor();
}

void TDBGrid::closeEditor() {
    view_->closeCellEditor();
}

// The editor shows the current field's text anew: when it opens, and when the record or its
// values change under it.
void TDBGrid::loadEditor() {
    CellEditor* open = editor();
    if (!open)
        return;
    TField* field = currentField();
    TDataSet* ds = dataSet();
    if (!field || !ds || ds->recordCount() == 0) {
        closeEditor();
        return;
    }
    open->load(qtText(field->editText()));
}

void TDBGrid::writeEditor() {
    CellEditor* open = editor();
    if (!open || !open->changed())
        return;
    TField* field = currentField();
    if (!field)
        return;
    field->setText(ansiText(open->text()));
    loadEditor();
}

void TDBGrid::cellClicked(const QModelIndex& index) {
    TDataSet* ds = dataSet();
    if (!ds)
        return;
    const bool sameCell = index.row() == static_cast<int>(ds->recNo()) &&
                          index.column() == currentColumn() && !ds->isEmpty();
    if (sameCell) {
        openEditor();
        return;
    }
    writeEditor();
    closeEditor();
    if (index.row() != static_cast<int>(ds->recNo()))
        ds->moveBy(static_cast<std::ptrdiff_t>(index.row()) -
                   static_cast<std::ptrdiff_t>(ds->recNo()));
    column_ = index.column();
    moveCurrentCell(static_cast<int>(ds->recNo()), column_);
}

// A cell's text set from outside the editor, as assistive technology does: the same road as
// typing it, from choosing the cell to the field taking the text; nothing is stored yet.
bool TDBGrid::cellTextFromOutside(const QModelIndex& index, const QString& text) {
    cellChosen(index);
    view_->followTo(model_->index(index.row(), index.column()));
    if (!mayChangeCell())
        return false;
    currentField()->setText(ansiText(text));
    return true;
}

void TDBGrid::focusChanged(QWidget* old, QWidget* now) {
    const bool inside = hasFocusWithin();
    // The current cell's highlight follows the focus, wherever inside the grid it is.
    view_->viewport()->update(view_->visualRect(view_->currentIndex()));
    if (inside) {
        focused_ = true;
        return;
    }
    // Only a move of the focus to another control of this window counts: not the window losing
    // it, nor a box (the delete question, an error) taking it for a while.
    if (!focused_ || !now || !old || now->window() != view_->window())
        return;
    focused_ = false;
    leave(now);
}

// Leaving the grid: an untouched new record is dropped; otherwise the editor's text is written
// and the record stays as it is. A failure brings the focus back, and the press that moved it
// away clicks nothing.
void TDBGrid::leave(QWidget* now) {
    TDataSet* ds = dataSet();
    if (!ds)
        return;
    try {
        if ((options_ & dgCancelOnExit) && untouchedNewRecord())
            ds->cancel();
        else
            writeEditor();
        if (!(options_ & dgAlwaysShowEditor))
            closeEditor();
    } catch (...) {
        new SwallowClick(now);
        focused_ = true;
        if (editor())
            editor()->setFocus(Qt::OtherFocusReason);
        else
            view_->setFocus(Qt::OtherFocusReason);
        throw;
    }
}

bool TDBGrid::confirmDelete() {
    if (!(options_ & dgConfirmDelete))
        return true;
    if (askDelete_)
        return askDelete_();
    return showMessageBox(view_->window(), QMessageBox::Question, QStringLiteral("Confirm"),
                          QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel,
                          QCoreApplication::applicationName(),
                          BoxPlace::ScreenCentre) == QMessageBox::Ok;
}

}  // namespace tf
