#!/usr/bin/python3
"""A walk through the grid by keyboard, heard as a screen reader hears it.

Usage: grid_screen_reader_walk.py DATABASE
The program runs on DATABASE (three rows) with the focus in Edit1. Each step presses keys with
xdotool and then waits until the focus reported on the accessibility bus has settled; the last
object reported focused must be the one the step expects: a cell of the grid by row and column,
the cell editor by its name, a button by its caption. A step may also forbid any focus report from
the grid while it runs. Exits non-zero with the events seen on the first mismatch.
"""
import sqlite3
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

SETTLED = 0.5  # seconds without a new focus report
PATIENCE = 10.0  # seconds a step may take

database = sys.argv[1]


def describe(acc):
    """The focused object as the checks name it, read when the report comes in."""
    role = acc.getRole()
    if role == pyatspi.ROLE_TABLE_CELL:
        table = acc.parent.queryTable()
        index = acc.getIndexInParent()
        return "cell %d,%d" % (table.getRowAtIndex(index), table.getColumnAtIndex(index))
    if role == pyatspi.ROLE_TEXT:
        return "text %s" % acc.name
    if role == pyatspi.ROLE_PUSH_BUTTON:
        return "button %s" % acc.name
    if role == pyatspi.ROLE_TABLE:
        return "table %s" % acc.name
    return "%s %s" % (acc.getRoleName(), acc.name)


def ab_of_second_row():
    with sqlite3.connect("file:%s?mode=ro" % database, uri=True, timeout=2) as db:
        row = db.execute('SELECT ab FROM "資料表1" ORDER BY id LIMIT 1 OFFSET 1').fetchone()
    return row[0] if row else "<no row>"


# (what the step does, xdotool arguments, the focus expected after it, its description or None
# for any, whether the grid must stay silent, a condition to wait for before settling)
STEPS = [
    ("Tab into the grid", ["key", "Tab", "Tab", "Tab"], "cell 0,0", "", False, None),
    ("Right", ["key", "Right"], "cell 0,1", "", False, None),
    ("Down", ["key", "Down"], "cell 1,1", "", False, None),
    ("type a character", ["type", "x"], "text ab, row 2", "editing", False, None),
    ("Enter writes it", ["key", "Return"], "cell 1,1", "editing", False, None),
    ("Esc drops the change", ["key", "Escape"], "cell 1,1", "", False, None),
    ("Down", ["key", "Down"], "cell 2,1", "", False, None),
    ("Ctrl+Delete asks", ["key", "ctrl+Delete"], "button OK", None, False, None),
    ("OK deletes", ["key", "Return"], "cell 1,1", "", False, None),
    ("to the date column", ["key", "Right", "Right", "Right"], "cell 1,4", "", False, None),
    ("type a wrong date", ["type", "99"], "text created, row 2", "editing", False, None),
    ("Enter: an error box", ["key", "Return"], "button OK", None, False, None),
    ("OK closes the box", ["key", "Return"], "text created, row 2", "editing", False, None),
    ("Esc drops the text", ["key", "Escape"], "cell 1,4", "editing", False, None),
    ("Esc drops the edit", ["key", "Escape"], "cell 1,4", "", False, None),
    ("Ctrl+Shift+Tab out", ["key", "ctrl+shift+Tab"], "button update", None, False, None),
    ("update stores the boxes' texts", ["key", "space"], "button update", None, True,
     lambda: ab_of_second_row() in ("", None)),
    ("Tab back into the grid", ["key", "Tab"], "cell 1,4", "", False, None),
    ("Ctrl+Tab out", ["key", "ctrl+Tab"], "button insert", None, False, None),
]

events = []  # (time, what, description) of every focus report from the program
log = []


def on_event(event):
    try:
        if event.host_application.name != "tableform":
            return
        if event.type.startswith("object:property-change"):
            return
        if event.type.startswith("object:state-changed:focused") and not event.detail1:
            return
        source = event.source
        events.append((time.monotonic(), describe(source), source.description or ""))
    except Exception as error:  # an object gone before it could be read
        events.append((time.monotonic(), "<unreadable: %s>" % error, ""))


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    print("\n".join(log), file=sys.stderr)
    pyatspi.Registry.stop()
    sys.exit(1)


def run_steps():
    step = {"index": -1, "start": 0.0, "first_event": 0}

    def begin_next():
        step["index"] += 1
        if step["index"] == len(STEPS):
            print("ok: %d steps, each heard on the cell, editor or button it left the focus on"
                  % len(STEPS))
            pyatspi.Registry.stop()
            return False
        name, command, *_ = STEPS[step["index"]]
        log.append("## " + name)
        step["start"] = time.monotonic()
        step["first_event"] = len(events)
        subprocess.run(["xdotool", command[0], "--delay", "80"] + command[1:], check=True)
        GLib.timeout_add(100, check)
        return False

    def check():
        name, _, want, description, silent_grid, condition = STEPS[step["index"]]
        seen = events[step["first_event"]:]
        now = time.monotonic()
        if silent_grid:
            loud = [what for _, what, _ in seen if what.startswith(("cell", "table", "text"))]
            if loud:
                fail("%s: the grid reported focus while a button held it: %r" % (name, loud))
        done = condition is None or condition()
        quiet = now - (seen[-1][0] if seen else step["start"]) >= SETTLED
        last = seen[-1] if seen else None
        if silent_grid and done and quiet:
            log.extend("   %s [%s]" % (what, desc) for _, what, desc in seen)
            begin_next()
            return False
        if last and done and quiet and last[1] == want and (description is None or last[2] == description):
            log.extend("   %s [%s]" % (what, desc) for _, what, desc in seen)
            begin_next()
            return False
        if now - step["start"] > PATIENCE:
            log.extend("   %s [%s]" % (what, desc) for _, what, desc in seen)
            fail("%s: expected focus on %r%s, last heard %r" % (
                name, want, "" if description is None else " described %r" % description,
                "%s [%s]" % (last[1], last[2]) if last else "nothing"))
        return True

    GLib.timeout_add(300, begin_next)


# A screen reader listens for changes of names and descriptions too; only then does the program
# send them, and only then do the bus's cached texts stay true.
pyatspi.Registry.registerEventListener(on_event, "focus:", "object:state-changed:focused",
                                       "object:property-change:accessible-name",
                                       "object:property-change:accessible-description")
run_steps()
pyatspi.Registry.start()
