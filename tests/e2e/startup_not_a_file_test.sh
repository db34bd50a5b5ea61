#!/usr/bin/env bash
# The real program started where 1234.mdb is a named pipe: opening it must not wait for a writer
# that never comes. One error box says what the name is, within seconds, before the main window;
# the window then opens on its empty grid, the program ends with exit code 0 when it is closed,
# and the pipe is left as it was.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
mkfifo 1234.mdb

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
also+=("$!")
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe" &
app=$!

# A program stuck on the pipe shows nothing at all: a bounded wait tells a hang from a box.
for _ in $(seq 1 200); do
  titles | grep -qx tableform && break
  kill -0 "$app" 2>/dev/null || fail "the program ended before any box"
  sleep 0.1
done
titles | grep -qx tableform || fail "no box within 20 s: opening waits on the pipe"
titles | grep -qx Form1 && fail "the main window was shown before the box"
xsession_screenshot tableform "$artifacts/startup-named-pipe-box.png"

# The box's words, as a screen reader reads them.
said=$(/usr/bin/python3 - <<'PY'
import sys, time
import pyatspi

def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]

def descendants(acc, depth=0):
    for child in children(acc):
        if child is not None:
            yield child
            if depth < 10:
                yield from descendants(child, depth + 1)

deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app is None or app.name != "tableform":
            continue
        for window in children(app):
            if window is not None and window.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
                labels = [n.name for n in descendants(window) if n.getRole() == pyatspi.ROLE_LABEL]
                if any(labels):
                    print(" | ".join(labels))
                    sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
PY
) || fail "the box is not on the accessibility bus"
[[ $said == *'"1234.mdb" is a named pipe (FIFO), not a database file'* ]] ||
  fail "the box says '$said'"

xdotool key --clearmodifiers Return
xsession_wait_window Form1 || fail "no main window after the box"
titles | grep -qx tableform && fail "a second box came up"
[[ -p 1234.mdb ]] || fail "1234.mdb is no longer the pipe"

close_form1 "closing after the box"
echo "ok: one box naming the pipe, then the window; exit code 0"
