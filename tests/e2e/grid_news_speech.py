#!/usr/bin/python3
"""What a screen reader is told while records change, heard on the accessibility bus.

The program runs on three rows, the focus in Edit1. Each step presses keys with xdotool and
then collects, for a second, the reports the program sends: the objects that took the focus,
the carets that moved, and the notifications that showed with their words. A step checks:
- the cell editors that took the focus, by name, in order, each before its caret moved (a
  reader takes an editor whose caret moves first as focused already, and never announces it);
- the notifications' words (a key refused in the open editor among them);
- cells read from the table: an empty one is named "blank", and each stands under its column's
  header; a whole row read as a reader reads it has every cell, those out of view too.
Exits non-zero with what was heard on the first mismatch.
"""
import sys

import pyatspi

sys.dont_write_bytecode = True  # nothing written into the source tree
import atspi_steps  # noqa: E402

heard = []  # ("focus" | "caret" | "notice", name)


def on_event(event):
    try:
        if event.host_application.name != "tableform":
            return
        source = event.source
        role = source.getRole()
        if event.type.startswith("object:state-changed:showing"):
            if role == pyatspi.ROLE_NOTIFICATION and event.detail1:
                # Its name as it is now: this listener hears no name changes that would
                # refresh what the bus library keeps of it.
                source.clearCache()
                heard.append(("notice", source.name))
        elif event.type.startswith("object:state-changed:focused"):
            if role == pyatspi.ROLE_TEXT and event.detail1:
                heard.append(("focus", source.name))
        elif event.type.startswith("object:text-caret-moved"):
            if role == pyatspi.ROLE_TEXT:
                heard.append(("caret", source.name))
    except Exception as error:
        heard.append(("unreadable", str(error)))


def table():
    for app in pyatspi.Registry.getDesktop(0):
        if app and app.name == "tableform":
            found = pyatspi.findDescendant(app, lambda x: x and x.getRole() == pyatspi.ROLE_TABLE)
            if found:
                return found
    return None


def cell_reads(row, column, name, header):
    """The cell at (row, column) is read as `name`, under the header `header`: asked of the table,
    as Orca asks where a cell offers no header cells of its own (Qt 6.4's bridge offers none)."""
    cells = table().queryTable()
    cell = cells.getAccessibleAt(row, column)
    problems = []
    if cell.name != name:
        problems.append("cell %d,%d is read %r, not %r" % (row, column, cell.name, name))
    index = cell.getIndexInParent()
    at = (cells.getRowAtIndex(index), cells.getColumnAtIndex(index))
    title = cells.getColumnHeader(at[1])
    if at != (row, column) or title is None or title.name != header:
        problems.append("cell %d,%d stands at %r under %r, not under %r"
                        % (row, column, at, title and title.name, header))
    return problems


def whole_row(row, names):
    """Row `row` read whole as a reader reads it, cell by cell across every column, keeping the
    cells that show: all of them, `names`, those scrolled out of view too (at least one is)."""
    cells = table().queryTable()
    read, off_screen = [], 0
    for column in range(cells.nColumns):
        cell = cells.getAccessibleAt(row, column)
        if cell.getState().contains(pyatspi.STATE_SHOWING):
            read.append(cell.name)
        extents = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        off_screen += extents.width <= 0 or extents.height <= 0
    problems = [] if read == names else ["row %d is read %r, not %r" % (row, read, names)]
    if off_screen == 0:
        problems.append("no cell of row %d is out of view: the window is too wide to tell" % row)
    return problems


def focus_order(names):
    """The editors named take the focus in this order, each before its caret first moves."""
    def check(seen):
        focused = [name for kind, name in seen if kind == "focus"]
        if focused != names:
            return ["editors focused %r, not %r" % (focused, names)]
        problems = []
        for name in names:
            first = next(kind for kind, n in seen if n == name and kind in ("focus", "caret"))
            if first != "focus":
                problems.append("the caret of %r moved before it took the focus" % name)
        return problems
    return check


def notices(words):
    def check(seen):
        told = [name for kind, name in seen if kind == "notice"]
        return [] if told == words else ["told %r, not %r" % (told, words)]
    return check


ROW3 = "id 3, ab cherry, cf dark red, amount 10, created 02/29/2024, done True, notes leap day"
# (xdotool arguments, checks of what was heard during the step, checks of the table after it)
STEPS = [
    (["key", "Tab", "Tab", "Tab"], [], []),
    (["key", "Down", "Down", "Down", "Right"], [notices([])], []),  # a new record, on ab
    (["type", "x"], [focus_order(["ab, row 4"])], []),
    (["key", "Tab"], [focus_order(["cf, row 4"])], []),
    (["key", "Tab"], [focus_order(["amount, row 4"])], []),
    (["type", "q"], [notices(['"q" is not allowed in amount'])], []),
    (["type", "q"], [notices(['"q" is not allowed in amount'])], []),
    (["key", "shift+Tab"], [focus_order(["cf, row 4"])], []),
    (["key", "Up"], [notices(["row 4 added"])], [lambda: cell_reads(3, 2, "blank", "cf")]),
    (["key", "Escape", "Left"], [],
     [lambda: cell_reads(2, 1, "cherry", "ab"),
      lambda: whole_row(2, ["3", "cherry", "dark red", "10", "02/29/2024", "True", "leap day"])]),
    (["type", "z"], [focus_order(["ab, row 3"])], []),
    (["key", "Return", "Escape"], [notices(["changes dropped, row 3: " + ROW3])], []),
    (["key", "ctrl+Delete"], [], []),
    (["key", "Return"], [notices(["row 3 deleted"])], []),
    # The new record (its key numbered by the database) is row 3 now; "update" writes the two
    # empty text boxes into it.
    (["key", "ctrl+shift+Tab", "space"],
     [notices(["row 3 stored: id 13, ab blank, cf blank, amount blank, created blank, "
               "done False, notes blank"])], []),
]


def check(step, seen):
    _, during, after = STEPS[step]
    return [p for c in during for p in c(seen)] + [p for c in after for p in c()]


for kind in ("object:state-changed:showing", "object:state-changed:focused",
             "object:text-caret-moved"):
    pyatspi.Registry.registerEventListener(on_event, kind)
failures = atspi_steps.walk([command for command, _, _ in STEPS], check, heard, 1200, 120)
if failures:
    print("FAIL: " + "\n".join(failures), file=sys.stderr)
    sys.exit(1)
print("ok: each cell of a new record focused, the table's cells read whole, each change told")
