#!/usr/bin/env bash
# A packaged tableform started as a person starts it: in a folder that holds the demo database,
# made by the packaged tableform-demo-db, on a virtual display with a window manager. Its window
# comes up without an error box (the file opened), carries the window icon and the class that the
# launcher entry names (so desktops put the entry's name and icon on it), and the program ends
# with exit code 0 when the window is closed.
# Arguments: the program, the demo-database maker, the directory for artifacts, the desktop entry.
source "$(dirname "$0")/../e2e/e2e_common.sh"
entry=$4
xsession_start

"$make_db" >/dev/null  # no path: the working folder's 1234.mdb, as the program opens it
[[ -s 1234.mdb ]] || fail "$make_db made no 1234.mdb in the working folder"

start_program
sleep 1  # an error box about the file would come up before the window, or right after it
titles | grep -qx tableform && fail "an error box came up: the program could not open its file"
xsession_screenshot Form1 "$artifacts/packaged-form1.png"

wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
class=$(xprop -id "$id" WM_CLASS | sed -n 's/.*= *"[^"]*", "\([^"]*\)"$/\1/p')
[[ -n $wanted && $class == "$wanted" ]] ||
  fail "the window's class is '$class', the launcher entry names '$wanted'"
xprop -id "$id" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "the window has no 32 x 32 icon"

close_form1
echo "ok: $exe showed Form1 on the demo database without an error box, with the class" \
  "'$class' and its icon, and ended with exit code 0"
