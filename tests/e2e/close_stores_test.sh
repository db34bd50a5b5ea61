#!/usr/bin/env bash
# Closing the real window with a change typed into the grid and not stored yet: the window
# manager's close and SIGTERM store it, as leaving the record would, and the program ends with
# exit code 0. When another program changed the row meanwhile, the window manager's close shows
# the refusal and the window stays; Esc drops the change, and the next close ends the program
# with the other program's value in the file.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
"$make_db" 1234.mdb >/dev/null
ab_of() { sqlite3 -readonly -cmd ".timeout 2000" 1234.mdb "SELECT ab FROM 資料表1 WHERE id = 1"; }

# start_typing TEXT [ENTER]: the program on its first record's ab cell, TEXT typed into the
# cell editor, written into the record with Enter when asked, never stored.
start_typing() {
  start_program
  xdotool windowactivate --sync "$id"
  xdotool key --delay 60 Tab Tab Tab Right
  xdotool type --delay 60 "$1"
  [[ -n ${2:-} ]] && xdotool key --delay 60 Return
  sleep 0.3
  [[ $(ab_of) != "$1" ]] || fail "'$1' reached the file before the window closed"
}

start_typing written enter
close_form1 "written with Enter, window manager"
[[ $(ab_of) == written ]] || fail "the window manager's close left '$(ab_of)', not 'written'"

start_typing typed
kill -TERM "$app"
rc=0
wait "$app" || rc=$?
app=""
[[ $rc -eq 0 ]] || fail "SIGTERM: exit code $rc"
[[ $(ab_of) == typed ]] || fail "SIGTERM left '$(ab_of)', not 'typed'"

start_typing mine enter
sqlite3 1234.mdb "UPDATE 資料表1 SET ab = 'theirs' WHERE id = 1"
wmctrl -c Form1
xsession_wait_window tableform || fail "no box after a close whose store was refused"
kill -0 "$app" || fail "the program ended although its store was refused"
titles | grep -qx Form1 || fail "the window went although its store was refused"
xdotool key --delay 60 Return  # the box
for _ in $(seq 1 50); do
  titles | grep -qx tableform || break
  sleep 0.1
done
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Escape Escape
close_form1 "after Esc"
[[ $(ab_of) == theirs ]] || fail "after Esc and a close the file holds '$(ab_of)', not 'theirs'"
echo "ok: closing stores the typed change (window manager, SIGTERM); a refused store keeps the window"
