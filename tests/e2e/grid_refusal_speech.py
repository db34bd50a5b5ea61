#!/usr/bin/python3
"""Refused keys in the cell editor, heard on the accessibility bus.

Types into the first row's "amount" (a number), then into its "id" (a key the database
numbers), one key at a time. After each key it collects the description changes the program
reports for the open editor; a refused key must bring at least one that gives the reason, a
taken one must end on the plain state.
Exits non-zero with what was heard on the first mismatch.
"""
import subprocess
import sys

import pyatspi
from gi.repository import GLib

REFUSED = 'editing; "%s" is not allowed in amount'
READ_ONLY = "id is read-only"
# (xdotool arguments, the description that must be heard, the last one heard or None)
STEPS = [
    (["key", "Tab", "Tab", "Tab"], None, None),
    (["key", "Right", "Right", "Right"], None, None),
    (["key", "F2"], None, None),
    (["type", "q"], REFUSED % "q", REFUSED % "q"),
    (["type", "q"], REFUSED % "q", REFUSED % "q"),  # the same reason again is told again
    (["type", "5"], "editing", "editing"),
    (["type", "x"], REFUSED % "x", REFUSED % "x"),
    (["type", "x"], REFUSED % "x", REFUSED % "x"),
    (["key", "Escape", "Escape", "Home"], None, None),
    (["type", "7"], None, READ_ONLY),  # opens the editor, which tells it as it comes
    (["type", "7"], READ_ONLY, READ_ONLY),
    (["type", "8"], READ_ONLY, READ_ONLY),
]

heard = []  # descriptions of the editor as its change reports carry them


def on_event(event):
    try:
        if event.host_application.name != "tableform":
            return
        if event.source.getRole() == pyatspi.ROLE_TEXT and event.source.name.endswith(", row 1"):
            # The report carries the object, not the text: the text is read as it comes in.
            heard.append(event.source.description or "")
    except Exception as error:
        heard.append("<unreadable: %s>" % error)


failures = []


def run():
    index = {"step": -1, "from": 0}

    def next_step():
        if index["step"] >= 0:
            _, must, last = STEPS[index["step"]]
            seen = heard[index["from"]:]
            if must is not None and must not in seen:
                failures.append("%r: %r never told, heard %r" % (STEPS[index["step"]][0], must, seen))
            elif last is not None and seen and seen[-1] != last:
                failures.append("%r: ended on %r, not %r" % (STEPS[index["step"]][0], seen[-1], last))
        index["step"] += 1
        if failures or index["step"] == len(STEPS):
            pyatspi.Registry.stop()
            return False
        index["from"] = len(heard)
        command = STEPS[index["step"]][0]
        subprocess.run(["xdotool", command[0], "--delay", "80"] + command[1:], check=True)
        GLib.timeout_add(1000, next_step)
        return False

    GLib.timeout_add(300, next_step)


pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-description")
run()
pyatspi.Registry.start()
if failures:
    print("FAIL: " + "\n".join(failures), file=sys.stderr)
    sys.exit(1)
print("ok: each refused key told, the taken key back to the plain state")
