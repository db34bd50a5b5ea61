#!/usr/bin/env bash
# Another program changes the row a person is editing in the real window: the store is refused
# with one box, Esc then shows the row as the other program left it, and the next change made
# from there is stored. A row the other program deleted leaves the grid at Esc.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
"$make_db" 1234.mdb >/dev/null
sqlite3 1234.mdb "DELETE FROM 資料表1 WHERE id > 3"

start_program
xdotool windowactivate --sync "$id"

# The first record's ab, typed into and written; the other program changes the same row.
xdotool key --delay 60 Tab Tab Tab Right
xdotool type --delay 60 "mine"
xdotool key --delay 60 Return
sql "UPDATE 資料表1 SET ab = 'theirs', cf = 'their cf' WHERE id = 1"
xdotool key --delay 60 Down
answer_box 10 "changed row"
xdotool windowactivate --sync "$id"
# Esc drops ours; the row is theirs now, and a change of its cf is stored beside their ab.
xdotool key --delay 60 Escape Right
xdotool type --delay 60 "mine too"
xdotool key --delay 60 Down
seen=$(await_sql "SELECT ab || '|' || cf FROM 資料表1 WHERE id = 1" "theirs|mine too")
[[ $seen == "theirs|mine too" ]] || fail "after Esc the next change left '$seen', not 'theirs|mine too'"

# The second record (current now, its cf in the editor) deleted by the other program while it
# is edited.
xdotool type --delay 60 "gone"
sql "DELETE FROM 資料表1 WHERE id = 2"
xdotool key --delay 60 Down
answer_box 10 "deleted row"
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Escape Escape
# Its row left the grid: the record current now is the third one, which takes the next change.
xdotool type --delay 60 "third"
xdotool key --delay 60 Up
seen=$(await_sql "SELECT cf FROM 資料表1 WHERE id = 3" "third")
[[ $seen == third ]] || fail "after the deleted row left, the third record's cf is '$seen', not 'third'"
titles | grep -qx tableform && fail "an error box came up"
close_form1
echo "ok: a row another program changed or deleted is refused once, then shown as it is and edited from there"
