#!/usr/bin/env bash
# The main window of the real program in a real X server with a window manager: its caption,
# place and outer size (frame included), the first focus, and its controls and their texts as
# assistive technology reads them. Keeps a screenshot of the window at start-up.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start

"$make_db" 1234.mdb >/dev/null

start_heard
[[ $(titles | grep -cx Form1) -eq 1 ]] || fail "more than one window captioned Form1"
titles | grep -qx tableform && fail "an error box came up"

outer() { xsession_outer "$id"; }
wait_outer() { xsession_wait_outer "$id" "$1"; }
wait_outer "227 130 544 375" || fail "outer rectangle is $(outer), not 227 130 544 375"

xsession_screenshot Form1 "$artifacts/form1.png"

# The first focus is Edit1: typed text lands there.
xdotool windowactivate --sync "$id"
xdotool type --delay 30 typed
/usr/bin/python3 "$here/form1_atspi.py" typed || fail "accessibility check"
titles | grep -qx tableform && fail "an error box came up"

# "update" stored both texts into the first record, in the file, at once.
stored=""
for _ in $(seq 1 50); do
  stored=$(sqlite3 -readonly -cmd ".timeout 2000" 1234.mdb "SELECT ab || '|' || cf FROM 資料表1 ORDER BY id LIMIT 1" 2>/dev/null) || true
  [[ $stored == "typed|set by a screen reader" ]] && break
  sleep 0.1
done
[[ $stored == "typed|set by a screen reader" ]] || fail "the file holds '$stored' after update"

# Maximised and restored, the window comes back to its place and size.
wmctrl -r Form1 -b add,maximized_vert,maximized_horz
for _ in $(seq 1 100); do
  xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ && break
  sleep 0.1
done
[[ $(outer) != "227 130 544 375" ]] || fail "the window did not maximise"
wmctrl -r Form1 -b remove,maximized_vert,maximized_horz
wait_outer "227 130 544 375" || fail "restored to $(outer), not 227 130 544 375"

close_form1
echo "ok: Form1 at 227,130 with an outer size of 544x375, also after maximising and restoring;" \
  "focus in Edit1, controls read through AT-SPI, update stored in the file, exit code 0"
