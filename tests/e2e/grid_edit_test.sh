#!/usr/bin/env bash
# The grid worked by keyboard in the real program on a real X server: the focus reaches the grid
# by Tab, a cell is typed into, the record is left by Down, and the file holds the new value at
# once. Another program's view of the file is the proof. Keeps a screenshot of the grid with
# the record being edited, its indicator showing the edit glyph. Typing goes on in the next
# record: the editor and the keyboard focus went along.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
ab_of() {
  sqlite3 -readonly -cmd ".timeout 2000" 1234.mdb "SELECT ab FROM 資料表1 WHERE id = $1" 2>/dev/null || true
}
# await_ab ID VALUE: waits up to 5 s for the record's ab to read VALUE; says what it read last.
await_ab() {
  local seen=""
  for _ in $(seq 1 50); do
    seen=$(ab_of "$1")
    [[ $seen == "$2" ]] && break
    sleep 0.1
  done
  echo "$seen"
}

"$make_db" 1234.mdb >/dev/null
before=$(ab_of 1)

start_program
xdotool windowactivate --sync "$id"

# Edit1, Edit2, update, then the grid; on its first record, the ab column.
xdotool key --delay 60 Tab Tab Tab Right
xdotool type --delay 60 "kbd"
sleep 0.5
xsession_screenshot Form1 "$artifacts/grid-editing.png"
[[ $(ab_of 1) == "$before" ]] || fail "the cell reached the file before the record was left"
xdotool key --delay 60 Down

stored=$(await_ab 1 kbd)
[[ $stored == kbd ]] || fail "the file holds '$stored' for the edited record, not 'kbd'"

# The editor went along to the next record with the keyboard focus: typing goes on there.
xdotool type --delay 60 "two"
xdotool key --delay 60 Up
stored=$(await_ab 2 two)
[[ $stored == two ]] || fail "typing after Down left '$stored' in the second record, not 'two'"
titles | grep -qx tableform && fail "an error box came up"

close_form1
echo "ok: cells typed in the grid, and each record left by a move, are in the file at once"
