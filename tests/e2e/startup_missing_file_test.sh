#!/usr/bin/env bash
# The real program in a real X server, started where there is no database file: exactly one
# error box comes up before the main window, no file is made, the window then opens and the
# program ends with exit code 0 when it is closed.
source "$(dirname "$0")/e2e_common.sh"
xsession_start

"$exe" &
app=$!

# The box is captioned with the application title, formed from the executable's name.
xsession_wait_window tableform || fail "no error box"
titles | grep -qx Form1 && fail "the main window was shown before the box"
[[ $(titles | grep -cx tableform) -eq 1 ]] || fail "more than one box"
xsession_screenshot tableform "$artifacts/startup-missing-file-box.png"

# OK closes the box; then the window comes up with its empty grid.
# The box has the keyboard focus, as a modal box does.
xdotool key --clearmodifiers Return
xsession_wait_window Form1 || fail "no main window after the box"
sleep 0.5
titles | grep -qx tableform && fail "a second box came up"
[[ -e 1234.mdb ]] && fail "opening made a database file"

close_form1
echo "ok: one box before the window, no file made, exit code 0"
