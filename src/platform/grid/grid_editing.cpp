// What the cell editor asks of the grid, clicks on cells, leaving the grid and the delete
// confirmation. The editor's own life (open, changed, written, closed) is cell_editing.cpp's.
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>

#include "cell_editor.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "grid_speech.h"
#include "grid_view.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field_display.h"
#include "platform/forms/guard.h"
#include "platform/forms/message_box.h"
#include "platform/forms/qt_text.h"
#include "platform/system/one_operation.h"
#include "record_news.h"

namespace tf {
namespace {

// Eats the one mouse press that is on its way to a widget: the press that moved the focus out
// of the grid must not click what it landed on when leaving failed. It goes when control
// returns to the event loop, whether a press came or not (a key may have moved the focus; an
// error box may have taken the release): a later click is a click again. A button's release
// without its press clicks nothing.
class SwallowPress final : public QObject {
public:
    explicit SwallowPress(QWidget* target) : QObject(target) {
        target->installEventFilter(this);
        deleteLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                watched->removeEventFilter(this);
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

// The field the open editor's text belongs to: that of the cell it was opened on.
TField* TDBGrid::editorField() const {
    TDataSet* ds = dataSet();
    const CellEditor* open = editor();
    if (!ds || !open)
        return nullptr;
    const auto column = static_cast<std::size_t>(open->column());
    return column < ds->fieldCount() ? &ds->field(column) : nullptr;
}

QWidget* TDBGrid::createCellEditor(QWidget* parent, const QModelIndex& index) {
    auto* editor = new CellEditor(parent, *this, index.column());
    view_->setCellEditor(editor);
    if (TField* field = editorField()) {
        // Named before Qt gives it the focus, which is when a screen reader asks. Its text
        // comes after: text that changes before the focus arrives makes a reader take the
        // editor as focused already, and the focus then goes unannounced.
        nameEditor(*editor, *field, index.row());
    }
    // It takes the focus here, as the view would give it a moment later, but before the view
    // selects its text: a reader that hears the caret of an editor move before the focus comes
    // takes it as focused already, and never announces it (an empty cell of a new record).
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    return editor;
}

bool TDBGrid::isHighlighted(const QModelIndex& index) const {
    const QModelIndex current = view_->currentIndex();
    const bool shown = (options_ & dgRowSelect) ? index.row() == current.row()
                                                : index == current || isSelected(index);
    return shown && current.isValid() && ((options_ & dgAlwaysShowSelection) || hasFocusWithin());
}

// Asked before every change of the editor's text: a field that can take one, then the data
// source's auto-edit; the change is allowed only when a record is being changed.
bool TDBGrid::mayChangeCell() {
    TDataSet* ds = dataSet();
    TField* field = currentField();
    if (!ds || !field || field->readOnly() || !editableInCell(*field) || !(options_ & dgEditing))
        return false;
    dataSource()->edit();
    const bool editing =
        ds->state() == TDataSetState::dsEdit || ds->state() == TDataSetState::dsInsert;
    if (editing)
        setNote({});
    return editing;
}

bool TDBGrid::acceptsChar(char32_t c) const {
    TField* field = currentField();
    return field && field->isValidChar(c);
}

void TDBGrid::changeRefused(std::optional<char32_t> refused) {
    TDataSet* ds = dataSet();
    TField* field = currentField();
    if (!ds || !field)
        return;
    QString words = refusalWords(*field, refused, options_ & dgEditing, ds->canModify());
    // Readers pass over a changed description of what holds the focus: the refusal is news too.
    if (!keyOpensEditor_)
        tell(words);
    // Every refused key is news, the same reason as the last one's too: a description that
    // reads as before is otherwise never reported, and the second refusal goes unheard.
    if (words == note_)
        describeCurrentCell(true);
    else
        setNote(std::move(words));
}

void TDBGrid::setNote(QString note) {
    if (note == note_)
        return;
    note_ = std::move(note);
    describeCurrentCell();
}

// Only a record being changed has a state worth saying; browsing is what a grid does.
QString TDBGrid::cellDescription(const QModelIndex& index) const {
    TDataSet* ds = dataSet();
    if (!ds || ds->isEmpty() || index.row() != static_cast<int>(ds->recNo()))
        return {};
    const QString state =
        ds->state() == TDataSetState::dsBrowse ? QString() : recordStateWords(ds->state());
    if (index.column() != currentColumn())
        return state;
    QString selected;
    if (const CellRect rect = selectedRect(); selection_ && rect.rows() * rect.columns() > 1)
        selected = selectionWords(rect.rows(), rect.columns());
    const QString loading = ds->reading() ? loadingWords(ds->recordCount()) : QString();
    return joinedDescription(joinedDescription(joinedDescription(state, note_), selected), loading);
}

void TDBGrid::describeCurrentCell(bool again) {
    if (CellEditor* open = editor()) {
        const QString now = cellDescription(view_->currentIndex());
        if (open->accessibleDescription() != now) {
            open->setAccessibleDescription(now);
        } else if (again && QAccessible::isActive()) {
            QAccessibleEvent same(open, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&same);
        }
    }
    // With no record the table itself says it; once there is a cell, the cell does. A read
    // under way the table says always.
    const bool onCell = view_->currentIndex().isValid();
    TDataSet* ds = dataSet();
    const QString loading = ds && ds->reading() ? loadingWords(ds->recordCount()) : QString();
    if (const QString table = joinedDescription(onCell ? QString() : note_, loading);
        view_->accessibleDescription() != table)
        view_->setAccessibleDescription(table);
    if (onCell)
        view_->reportCurrentCell(QAccessible::DescriptionChanged);
}

// A refusal is news only until the record is stored, dropped or begun. What happened to the
// record is news of its own.
void TDBGrid::stateChanged() {
    note_.clear();
    describeCurrentCell();
    if (TDataSet* ds = dataSet())
        tell(news_.stateChanged(ds->state(), hasFocusWithin()));
}

// With no record at all there is no cell to open on: the change it is opened for asks the data
// source to edit first, which begins a new record.
void TDBGrid::openEditor() {
    TDataSet* ds = dataSet();
    if (editing_.open() || !ds || !(options_ & dgEditing))
        return;
    if (ds->isEmpty() && !mayChangeCell())
        return;
    editing_.handle(CellEditing::Event::Open,
                    model_->index(static_cast<int>(ds->recNo()), currentColumn()));
}

void TDBGrid::cellTextEdited() {
    refuseReentry("The grid's cellTextEdited");
    editing_.handle(CellEditing::Event::Edited);
}

void TDBGrid::cellEditorClosed() {
    editing_.handle(CellEditing::Event::ViewClosed);
}

TField* TDBGrid::fieldOf(int column) const {
    TDataSet* ds = dataSet();
    const auto i = static_cast<std::size_t>(column);
    return ds && column >= 0 && i < ds->fieldCount() && ds->recordCount() > 0 ? &ds->field(i)
                                                                              : nullptr;
}

bool TDBGrid::alwaysShown() const {
    return options_ & dgAlwaysShowEditor;
}

void TDBGrid::editorLoaded(CellEditor& editor, const TField& field, int row) {
    nameEditor(editor, field, row);
}

// Where the editor is, said as a person reads the grid: the column's title, the row; and what
// the record is going through.
void TDBGrid::nameEditor(CellEditor& open, const TField& field, int row) {
    const QString name = cellEditorName(qtText(field.fieldName()), row + 1);
    if (open.accessibleName() != name)
        open.setAccessibleName(name);
    note_.clear();
    describeCurrentCell();
}

void TDBGrid::cellPressed(const QModelIndex& index, bool extend) {
    refuseReentry("The grid's cellPressed");
    news_.actionStarted(dataSet() && dataSet()->modified());
    dragFrom_.reset();
    const Spot from = selection_ ? selection_->anchor : currentSpot();
    const bool current = index == view_->currentIndex();
    if (!(extend && current))
        moveTo(index.row(), index.column(), MoveReason::Click);
    if (extend && dataSet() && !dataSet()->isEmpty()) {
        select({from, currentSpot()});
        return;
    }
    clearSelection();
    // Dragging from here selects, where the press made the cell current.
    if (view_->currentIndex() == index)
        dragFrom_ = currentSpot();
}

// A cell's text set from outside the editor, as assistive technology does: the same road as
// typing it, from choosing the cell to the field taking the text; nothing is stored yet.
bool TDBGrid::cellTextFromOutside(const QModelIndex& index, const QString& text) {
    refuseReentry("The grid's cellTextFromOutside");
    moveTo(index.row(), index.column(), MoveReason::AssistiveTechnology);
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
            editing_.handle(CellEditing::Event::Write);
        if (!(options_ & dgAlwaysShowEditor))
            editing_.handle(CellEditing::Event::Close);
    } catch (...) {
        new SwallowPress(now);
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
    return askMidOperation(view_->window(), QMessageBox::Question, QStringLiteral("Confirm"),
                           QStringLiteral("Delete record?"), QMessageBox::Ok | QMessageBox::Cancel,
                           QCoreApplication::applicationName(),
                           BoxPlace::ScreenCentre) == QMessageBox::Ok;
}

}  // namespace tf
