#!/usr/bin/python3
"""Refused keys in the cell editor, heard on the accessibility bus.

Types into the first row's "amount" (a number), then into its "id" (a key the database
numbers), one key at a time. After each key it collects the description changes the program
reports for the open editor; a refused key must bring at least one that gives the reason, a
taken one must end on the plain state.
Exits non-zero with what was heard on the first mismatch.
"""
import sys

import pyatspi

sys.dont_write_bytecode = True  # nothing written into the source tree
import atspi_steps  # noqa: E402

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


def check(step, seen):
    _, must, last = STEPS[step]
    if must is not None and must not in seen:
        return ["%r never told" % must]
    if last is not None and seen and seen[-1] != last:
        return ["ended on %r, not %r" % (seen[-1], last)]
    return []


pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-description")
failures = atspi_steps.walk([command for command, _, _ in STEPS], check, heard, 1000, 80)
if failures:
    print("FAIL: " + "\n".join(failures), file=sys.stderr)
    sys.exit(1)
print("ok: each refused key told, the taken key back to the plain state")
