#pragma once
// The cell editor's life, owned by one object: whether it is open, on which cell (the record's
// row and the field's column), and whether its text was changed since it was last loaded from
// the field. Every event goes through handle(), which asserts the state it finds against the
// view's and applies this table; nothing else opens, loads, writes or closes the editor (the
// view only reports what it closed or dropped itself).
//
// While the editor is unchanged the field is the truth: whatever changes the field's value
// reloads the editor, and a successful write leaves it showing the field's text as stored.
//
//   state      event          action                                         next
//   ---------  -------------  ---------------------------------------------  ----------------
//   closed,    Open           the view follows to the cell; open it, load;   unchanged, or
//   returning                 a value longer than the editor takes: refused  closed
//                             with a failure, the editor stays closed
//   closed,    Follow         the view follows; open there when returning    unchanged, or
//   returning                 or always shown, load; a value longer than     closed
//                             the editor takes: stays closed, no failure
//   closed,    Write, Close,  nothing                                        as it was
//   returning  Revert,
//              ValuesChanged,
//              RowsLeaving
//   unchanged  Open, Write    nothing                                        unchanged
//   unchanged  Edited         nothing (the change was allowed before)        changed
//   unchanged  ValuesChanged  load; a value grown longer than the editor     unchanged, or
//                             takes: close                                   closed
//   unchanged  Close, Revert  close                                          closed
//   unchanged  Follow         to another cell: close, the view follows,      unchanged
//                             open there, load; to its own cell: the view
//                             follows (new values came as ValuesChanged)
//   changed    Open, Edited   nothing                                        changed
//   changed    ValuesChanged  nothing: typed text that is not written stays  changed
//   changed    Write          the field takes the text, then load            unchanged
//   changed    Close          the field takes the text, then close           closed
//   changed    Revert         close; the text is dropped                     closed
//   changed    Follow         to its own cell (back, after a refusal): the   changed
//                             view follows; to another: never, as every
//                             move writes first (asserted; else as Write,
//                             then as unchanged)
//   open       RowsLeaving    close: its row goes; it opens again when the   returning
//                             view follows to the record current afterwards
//   open       ViewClosed     nothing more: the view closed or dropped it    closed
//                             itself (a reset when the dataset opens or
//                             closes)
//   closed,    ViewClosed     nothing                                        as it was
//   returning
//
// Edited comes only from an open editor (asserted). A write the field refuses passes its
// failure on and leaves the editor changed, with the text the person typed.

#include <QPersistentModelIndex>
#include <QString>

namespace tf {

class CellEditor;
class GridView;
class TField;

class CellEditing {
public:
    enum class State { Closed, Returning, Unchanged, Changed };
    enum class Event {
        Open,           // F2, Enter on a closed editor, a click on the current cell, typing
        Edited,         // the person changed the text, and the change was allowed
        ValuesChanged,  // the record under the editor holds other values (assigned, stored...)
        Write,          // pending input asked for: a store, Enter, another column, a click
        Close,          // Enter on an open editor, a click elsewhere, leaving the grid
        Revert,         // Esc
        Follow,         // the current cell moves to `cell`
        RowsLeaving,    // the editor's row is about to go
        ViewClosed,     // the view closed or dropped the editor
    };

    // What the editor needs of the grid around it.
    class Host {
    public:
        // The field of a column; null when the dataset has no such field or is closed.
        virtual TField* fieldOf(int column) const = 0;
        // Whether the editor is shown on every current cell, not only when asked for.
        virtual bool alwaysShown() const = 0;
        // The editor shows a field's text anew, for `row` (names it for assistive technology).
        virtual void editorLoaded(CellEditor& editor, const TField& field, int row) = 0;

    protected:
        ~Host() = default;
    };

    CellEditing(GridView& view, Host& host) : view_(view), host_(host) {}

    State state() const { return state_; }
    bool open() const { return state_ == State::Unchanged || state_ == State::Changed; }
    bool changed() const { return state_ == State::Changed; }
    // The cell the open editor belongs to; invalid while closed.
    QModelIndex cell() const { return cell_; }

    // The transition function. `cell` is the cell of Open and Follow.
    void handle(Event event, const QModelIndex& cell = {});

private:
    void check(Event event) const;
    void follow(const QModelIndex& cell);
    // `asked`: the person asked for the editor, rather than it going along with the cell.
    void openOn(const QModelIndex& cell, bool asked);
    void load();
    void write();
    void closeWidget(State next);

    GridView& view_;
    Host& host_;
    State state_ = State::Closed;
    QPersistentModelIndex cell_;
};

}  // namespace tf
