#pragma once
// The grid as its Qt parts see it. The view, the model, the delegate and the cell editor are
// Qt's pieces; every call they make into the grid's rules goes through this interface, by name.
// TDBGrid is its one implementation.

#include <optional>

#include "platform/db/datalink.h"

class QKeyEvent;
class QModelIndex;
class QString;
class QWidget;

namespace tf {

class GridControl {
public:
    // The view: input the grid handles itself.
    virtual bool keyDown(QKeyEvent* event) = 0;  // true when the grid took the key
    // A press on a data cell; `extend` (Shift held) selects from the cell one was on to it.
    virtual void cellPressed(const QModelIndex& index, bool extend) = 0;
    // The pointer, its button held since a press on a data cell, is over `index`.
    virtual void cellDragged(const QModelIndex& index) = 0;
    // Someone other than the grid made another cell current (assistive technology, a test).
    virtual void cellChosen(const QModelIndex& index) = 0;

    // The delegate.
    virtual QWidget* createCellEditor(QWidget* parent, const QModelIndex& index) = 0;
    virtual bool editorKey(QKeyEvent* event) = 0;  // true when the grid took the key
    virtual bool isHighlighted(const QModelIndex& index) const = 0;
    // The current cell, drawn apart from the rest of a selection around it.
    virtual bool isCurrentInSelection(const QModelIndex& index) const = 0;

    // The cell editor: asked before each change of its text, and for each character it takes.
    virtual bool mayChangeCell() = 0;
    virtual bool acceptsChar(char32_t c) const = 0;
    // A change was refused: for the character `refused`, or, without one, as a whole.
    virtual void changeRefused(std::optional<char32_t> refused) = 0;
    // The person changed the editor's text (the change was allowed).
    virtual void cellTextEdited() = 0;
    // The view closed the cell editor, whoever asked it to.
    virtual void cellEditorClosed() = 0;

    // The model, following the dataset.
    virtual void columnsChanged() = 0;        // opened or closed
    virtual void currentRecordChanged() = 0;  // another record is current, or rows came or went
    virtual void currentValuesChanged() = 0;  // the current record holds other values
    virtual void stateChanged() = 0;          // the dataset is in another state
    virtual void rowsLeaving(int first, int last) = 0;  // before they go
    // Rows stored, dropped, added or removed from `first` on, as the dataset told it, before
    // the view hears of them.
    virtual void rowsReported(RowsChange change, int first) = 0;
    virtual void readingChanged() = 0;     // rows read in the background came, or the read ended
    virtual void writePendingInput() = 0;  // the dataset asks for the editor's text
    // A cell's new text from outside the cell editor (assistive technology); true when taken.
    virtual bool cellTextFromOutside(const QModelIndex& index, const QString& text) = 0;
    // What assistive technology is told about a cell beyond its text: the record's state and
    // why the last change was refused, for the current cell.
    virtual QString cellDescription(const QModelIndex& index) const = 0;

protected:
    ~GridControl() = default;
};

}  // namespace tf
