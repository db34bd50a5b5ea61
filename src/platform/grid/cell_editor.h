#pragma once
// The cell editor: a single-line text box over the grid's current cell. Its text stays apart
// from the field until the grid writes it, and it remembers whether it was changed since it was
// last loaded. Every change is asked for first, and characters the field does not take are
// dropped with a beep. The grid names it (column and row) and describes it (the record's state,
// why the last change was refused) for assistive technology.
//
// Its states, as the grid drives them (grid_editing.cpp, grid_keys.cpp):
//
//   from        event                                          to
//   ----------  ---------------------------------------------  ----------------------------
//   closed      F2, Enter, a click on the current cell,         open, unchanged (loaded)
//               a printable key or Backspace (then passed on)
//   open, any   the current record or its values change         open, unchanged (loaded)
//   open, unch  a change the grid allows (may begin an edit)    open, changed
//   open, chg   the dataset asks for pending input, Enter,      open, unchanged (written into
//               another column, a click, leaving the grid       the field, then loaded)
//   open, chg   Esc                                             closed (the field's text again)
//   open, any   Enter, Esc, a click elsewhere, leaving the      closed
//               grid (unless it always shows)
//   open, any   another cell becomes current                    closed, then open on that cell
//
// A write the field refuses leaves it open and changed, with the text the person typed.

#include <QLineEdit>

namespace tf {

class GridControl;

class CellEditor final : public QLineEdit {
public:
    // An editor over a cell of column `column`, whose field its text goes to.
    CellEditor(QWidget* parent, GridControl& grid, int column);
    int column() const { return column_; }

    // Shows the field's text; the text counts as unchanged again.
    void load(const QString& text);
    bool changed() const { return changed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool allowed(const QString& inserted);

    GridControl& grid_;
    int column_;
    bool changed_ = false;
};

}  // namespace tf
