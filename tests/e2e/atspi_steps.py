"""The real window walked one step at a time while the accessibility bus is listened to."""
import subprocess

import pyatspi
from gi.repository import GLib


def walk(commands, check, heard, pause_ms, delay_ms):
    """Runs the xdotool `commands` one after the other, `pause_ms` apart, their keys `delay_ms`
    apart. After each, check(step, seen) gives the problems with what was heard since it began
    (`heard` grows as the listeners hear); the walk stops at the first step with any. Returns
    the failures, each with its command and what was heard."""
    failures = []
    index = {"step": -1, "from": 0}

    def next_step():
        step = index["step"]
        if step >= 0:
            seen = heard[index["from"]:]
            try:
                problems = check(step, seen)
            except Exception as error:
                problems = ["unreadable: %r" % error]
            if problems:
                failures.append("%r: %s; heard %r" % (commands[step], "; ".join(problems), seen))
        index["step"] += 1
        if failures or index["step"] == len(commands):
            pyatspi.Registry.stop()
            return False
        index["from"] = len(heard)
        command = commands[index["step"]]
        subprocess.run(["xdotool", command[0], "--delay", str(delay_ms)] + command[1:],
                       check=True)
        GLib.timeout_add(pause_ms, next_step)
        return False

    GLib.timeout_add(300, next_step)
    pyatspi.Registry.start()
    return failures
