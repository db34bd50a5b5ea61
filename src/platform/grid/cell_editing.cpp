#include "cell_editing.h"

#include <cassert>

#include "cell_editor.h"
#include "cell_text.h"
#include "grid_view.h"
#include "platform/db/field.h"
#include "platform/db/field_display.h"
#include "platform/forms/qt_text.h"

namespace tf {

// What every entry may rely on: the editor is open exactly when the view holds one, over the
// cell this object says. ViewClosed is how the view tells that this no longer holds.
void CellEditing::check(Event event) const {
    if (event == Event::ViewClosed)
        return;
    [[maybe_unused]] const auto* widget = static_cast<const CellEditor*>(view_.cellEditor());
    assert(open() == (widget != nullptr));
    assert(!open() || (cell_.isValid() && widget->column() == cell_.column()));
    assert(event != Event::Edited || open());
}

void CellEditing::handle(Event event, const QModelIndex& cell) {
    check(event);
    switch (event) {
        case Event::Open:
            if (!open())
                openOn(cell, true);
            return;
        case Event::Edited:
            state_ = State::Changed;
            return;
        case Event::ValuesChanged:
            if (state_ == State::Unchanged)
                load();
            return;
        case Event::Write:
            if (state_ == State::Changed)
                write();
            return;
        case Event::Close:
            if (state_ == State::Changed)
                write();
            if (open())
                closeWidget(State::Closed);
            return;
        case Event::Revert:
            if (open())
                closeWidget(State::Closed);
            return;
        case Event::Follow:
            follow(cell);
            return;
        case Event::RowsLeaving:
            if (open())
                closeWidget(State::Returning);
            return;
        case Event::ViewClosed:
            if (open()) {
                state_ = State::Closed;
                cell_ = QPersistentModelIndex();
            }
            return;
    }
}

// The view's current cell moves; an open editor goes along, written first if it must be.
void CellEditing::follow(const QModelIndex& cell) {
    const bool elsewhere = open() && QModelIndex(cell_) != cell;
    // Every move writes the editor first (settling asks for it); should one ever not, the text
    // still reaches its field rather than being lost.
    assert(!(elsewhere && state_ == State::Changed));
    if (elsewhere && state_ == State::Changed)
        write();
    const bool reopen = elsewhere || state_ == State::Returning || host_.alwaysShown();
    if (elsewhere)
        closeWidget(State::Closed);
    view_.followTo(cell);
    if (reopen && !open())
        openOn(cell, false);
}

void CellEditing::openOn(const QModelIndex& cell, bool asked) {
    assert(!open());
    state_ = State::Closed;
    if (!cell.isValid())
        return;
    view_.followTo(cell);
    // A value too long for the editor is refused in words when the person asks for the editor;
    // an editor that would only go along with the current cell stays closed.
    if (TField* field = host_.fieldOf(cell.column());
        field && !fitsCellEditor(*field, cell.row())) {
        if (asked)
            refuseCellEditor(*field);
        return;
    }
    if (!view_.openCellEditor(cell))
        return;
    state_ = State::Unchanged;
    cell_ = cell;
    load();
}

// The field's text, as the field gives it now; the text counts as unchanged again.
void CellEditing::load() {
    assert(state_ == State::Unchanged);
    auto* editor = static_cast<CellEditor*>(view_.cellEditor());
    TField* field = host_.fieldOf(cell_.column());
    // The value may have grown under the open editor (read again after another program's
    // change): it is shown in the cell then, not loaded.
    if (!field || !fitsCellEditor(*field, cell_.row())) {
        closeWidget(State::Closed);
        return;
    }
    editor->load(qtText(field->editText()), editorLimit(*field));
    host_.editorLoaded(*editor, *field, cell_.row());
}

// Typed text enters its field here and nowhere else. While the field takes it, the editor still
// counts as changed, so that the news of the field's new value does not overwrite the text.
void CellEditing::write() {
    assert(state_ == State::Changed);
    const auto* editor = static_cast<const CellEditor*>(view_.cellEditor());
    if (TField* field = host_.fieldOf(cell_.column()))
        field->setText(ansiText(editor->text()));
    if (state_ != State::Changed)
        return;  // the view dropped the editor meanwhile
    state_ = State::Unchanged;
    load();
}

void CellEditing::closeWidget(State next) {
    assert(open() && next != State::Unchanged && next != State::Changed);
    // Told first: the view reports the closing back, as it reports its own.
    state_ = next;
    cell_ = QPersistentModelIndex();
    view_.closeCellEditor();
}

}  // namespace tf
