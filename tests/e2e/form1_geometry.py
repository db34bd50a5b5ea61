#!/usr/bin/python3
"""Prints the main window's controls as assistive technology places them, one per line:
"ROLE|NAME|x y width height" in pixels from the window's client area. The window's own scroll
bars are listed while they are shown (role "scroll bar"); the grid is listed but not entered.
Waits up to 60 seconds for the program "tableform" (or the name given) to show Form1.
"""
import sys
import time

import pyatspi


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def find_frame(app_name):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        for app in children(pyatspi.Registry.getDesktop(0)):
            if app is not None and app.name == app_name:
                for frame in children(app):
                    if frame is not None and frame.getRole() == pyatspi.ROLE_FRAME \
                            and frame.name == "Form1":
                        return frame
        time.sleep(0.2)
    print("FAIL: no window Form1 of %r on the accessibility bus" % app_name, file=sys.stderr)
    sys.exit(1)


def line(role, acc):
    component = acc.queryComponent()
    x, y = component.getPosition(pyatspi.WINDOW_COORDS)
    width, height = component.getSize()
    return "%s|%s|%d %d %d %d" % (role, acc.name, x, y, width, height)


def walk(acc, depth=0):
    for child in children(acc):
        if child is None or not child.getState().contains(pyatspi.STATE_SHOWING):
            continue
        role = child.getRoleName()
        if child.getRole() == pyatspi.ROLE_TABLE:
            print(line(role, child))
            continue
        if child.getRole() != pyatspi.ROLE_FILLER:
            print(line(role, child))
        if depth < 6:
            walk(child, depth + 1)


walk(find_frame(sys.argv[1] if len(sys.argv) > 1 else "tableform"))
