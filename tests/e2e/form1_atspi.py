#!/usr/bin/python3
"""Reads and works the main window through the accessibility bus, as a screen reader does.

Usage: form1_atspi.py EDIT1_TEXT
Checks the window's labels, text boxes (known by their labels' captions and labelled by them),
buttons and grid (known by its table's name), that Edit1 ("ab") holds EDIT1_TEXT, then puts a
text into Edit2 ("cf") and presses "update" through the bus. Exits non-zero with a message on the
first mismatch.
"""
import sys
import time

import pyatspi


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def descendants(acc, depth=0):
    for child in children(acc):
        if child is None:
            continue
        yield child
        if depth < 10:
            yield from descendants(child, depth + 1)


def text_of(acc):
    text = acc.queryText()
    return text.getText(0, text.characterCount)


def wait_for_window(app_name, title, seconds=60):
    # The program registers with the bus after it starts; wait for it rather than guess.
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.name == app_name:
                for frame in children(app):
                    if frame is not None and frame.getRole() == pyatspi.ROLE_FRAME and frame.name == title:
                        return frame
        time.sleep(0.2)
    fail("no window %r of %r on the accessibility bus" % (title, app_name))


def main():
    edit1_expected = sys.argv[1] if len(sys.argv) > 1 else ""
    frame = wait_for_window("tableform", "Form1")
    nodes = list(descendants(frame))
    by_role = lambda role: [n for n in nodes if n.getRole() == role]

    labels = [n.name for n in by_role(pyatspi.ROLE_LABEL)]
    if labels != ["ab", "cf"]:
        fail("labels %r" % labels)
    buttons = {n.name: n for n in by_role(pyatspi.ROLE_PUSH_BUTTON)}
    if sorted(buttons) != ["insert", "update"]:
        fail("buttons %r" % sorted(buttons))
    boxes = {n.name: n for n in by_role(pyatspi.ROLE_TEXT)}
    if sorted(boxes) != ["ab", "cf"]:
        fail("text boxes %r" % sorted(boxes))
    for name, box in boxes.items():
        by = [r.getTarget(i).name for r in box.getRelationSet()
              if r.getRelationType() == pyatspi.RELATION_LABELLED_BY for i in range(r.getNTargets())]
        if by != [name]:
            fail("text box %r labelled by %r" % (name, by))
    if text_of(boxes["ab"]) != edit1_expected:
        fail("Edit1 holds %r" % text_of(boxes["ab"]))
    if text_of(boxes["cf"]) != "":
        fail("Edit2 does not start empty")
    grids = [n for n in by_role(pyatspi.ROLE_TABLE) if n.name == "資料表1"]
    if not grids:
        fail("no grid named 資料表1: %r" % [n.name for n in by_role(pyatspi.ROLE_TABLE)])
    titles = [n.name for n in descendants(grids[0]) if n.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
    if "ab" not in titles or "cf" not in titles:
        fail("grid titles %r" % titles)

    # Working the form: a text typed through the bus, a button pressed through it.
    boxes["cf"].queryEditableText().setTextContents("set by a screen reader")
    if text_of(boxes["cf"]) != "set by a screen reader":
        fail("Edit2 did not take the text")
    action = buttons["update"].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        fail("update has no Press action: %r" % names)
    action.doAction(names.index("Press"))
    print("ok: labels %s, buttons %s, text boxes %s, grid titles %s"
          % (labels, sorted(buttons), sorted(boxes), titles))


main()
