#pragma once
// The cell editor: a single-line text box over the grid's current cell. Its text stays apart
// from the field until the grid writes it. Every change is asked for first, and characters the
// field does not take are dropped with a beep; a change made is reported to the grid. The grid
// names it (column and row) and describes it (the record's state, why the last change was
// refused) for assistive technology. Its life (open, changed, written, closed) is CellEditing's
// (cell_editing.h).

#include <QLineEdit>

namespace tf {

class GridControl;

class CellEditor final : public QLineEdit {
public:
    // An editor over a cell of column `column`, whose field its text goes to.
    CellEditor(QWidget* parent, GridControl& grid, int column);
    int column() const { return column_; }

    // Shows the field's text, all of it selected, taking at most `limit` characters (0: any
    // number).
    void load(const QString& text, int limit);

    // A change from assistive technology (its editable-text interface): characters `from` to
    // `to` become `text`. It is asked for and reported as typing is, and it is refused as a
    // key would be (the field does not take a character, the text would pass the editor's
    // limit, the record cannot change). False when refused.
    bool replaceFromOutside(int from, int to, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool allowed(const QString& inserted);

    GridControl& grid_;
    int column_;
};

}  // namespace tf
