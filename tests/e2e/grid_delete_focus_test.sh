#!/usr/bin/env bash
# Ctrl+Delete in the grid of the real program, with assistive technology listening, on a table
# of two records: the last one goes, confirmed with Enter, then the only one, confirmed with
# Space, each time with the cell editor open. The keyboard focus comes back to the grid, so the
# next keys edit the record that is now current (or begin one in the empty table) instead of
# landing in the first text box.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
demo_rows 2
rows() { sqlite3 -readonly -cmd ".timeout 2000" 1234.mdb "SELECT count(*) FROM 資料表1"; }
has_ab() { sqlite3 -readonly -cmd ".timeout 2000" 1234.mdb "SELECT count(*) FROM 資料表1 WHERE ab = '$1'"; }
await() {  # await COMMAND... VALUE: up to 5 s for the command to print VALUE
  local want=${*: -1} seen=""
  for _ in $(seq 1 50); do
    seen=$("${@:1:$#-1}" 2>/dev/null || true)
    [[ $seen == "$want" ]] && return 0
    sleep 0.1
  done
  echo "$seen"
  return 1
}

start_heard
xdotool windowactivate --sync "$id"
before=$(rows)

# Edit1, Edit2, update, then the grid; the ab column of the last record, its editor open.
xdotool key --delay 60 Tab Tab Tab ctrl+End Right F2
n=0
for answer in Return space; do
  n=$((n + 1))
  xdotool key --delay 60 ctrl+Delete
  xsession_wait_window Confirm || fail "no question before the delete ($answer)"
  xdotool key --delay 60 "$answer"
  for _ in $(seq 1 50); do
    titles | grep -qx Confirm || break
    sleep 0.1
  done
  titles | grep -qx Confirm && fail "the question stayed after $answer"
  await rows $((before - n)) >/dev/null || fail "the record was not deleted after $answer"
  # The window is active again; the keys go where the focus went back to.
  xdotool windowactivate --sync "$id"
  sleep 0.3
  xdotool type --delay 60 "del$n"
  edit1=$(/usr/bin/python3 - <<'PY'
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
    if app is not None and app.name == "tableform":
        frame = app.getChildAtIndex(0)
        # The window's own controls only; the grid's cells are not walked.
        stack = [frame]
        while stack:
            node = stack.pop()
            if node.getRole() == pyatspi.ROLE_TABLE:
                continue
            if node.getRole() == pyatspi.ROLE_TEXT and node.name == "ab":  # Edit1, by its label
                text = node.queryText()
                print(text.getText(0, text.characterCount))
            stack.extend(node.getChildAtIndex(i) for i in range(node.childCount))
PY
  )
  [[ $edit1 != *del$n* ]] || fail "after the delete confirmed with $answer the keys went to Edit1"
  xdotool key --delay 60 Up ctrl+End F2
  await has_ab "del$n" 1 >/dev/null ||
    fail "typing after the delete confirmed with $answer did not reach the grid's record"
done
titles | grep -qx tableform && fail "an error box came up"

close_form1
echo "ok: after a confirmed delete the keyboard focus is in the grid again"
