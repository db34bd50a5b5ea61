#!/usr/bin/env bash
# Copy and paste through the real X clipboard: two rows of two cells selected with Shift and the
# arrows copy out as tab-separated lines, which another program (xclip) reads; rows that another
# program put on the clipboard paste in as new records with Ctrl+V, stored at once, in one step.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
command -v xclip >/dev/null || fail "xclip is not installed (scripts/deps.sh installs it)"
xsession_start
"$make_db" 1234.mdb >/dev/null
count_before=$(sql "SELECT count(*) FROM 資料表1")

start_program
xdotool windowactivate --sync "$id"

# Edit1, Edit2, update, then the grid; on its first record, the ab column.
xdotool key --delay 60 Tab Tab Tab Right
xdotool key --delay 60 shift+Down shift+Right ctrl+c
copied=""
for _ in $(seq 1 50); do
  copied=$(xclip -selection clipboard -o 2>/dev/null || true)
  [[ -n $copied ]] && break
  sleep 0.1
done
expected=$(printf 'apple\tred\nbanana\tyellow')
[[ $copied == "$expected" ]] || fail "the clipboard holds '$copied', not the two rows of ab and cf"

# Rows from another program: a new record at the end, then Ctrl+V on its ab cell.
printf 'pasted 1\tq1\npasted 2\tq2\n' | xclip -selection clipboard -i 2>/dev/null
xdotool key --delay 60 ctrl+End Left Down ctrl+v
stored=$(await_sql "SELECT group_concat(ab || '/' || cf, ',') FROM (SELECT * FROM 資料表1 WHERE id > $count_before ORDER BY id)" "pasted 1/q1,pasted 2/q2")
[[ $stored == "pasted 1/q1,pasted 2/q2" ]] || fail "the file holds '$stored' for the pasted rows"
titles | grep -qx tableform && fail "an error box came up"

close_form1
echo "ok: cells copied out to the X clipboard, and rows pasted in from it as new records"
