#!/usr/bin/env bash
# A received file whose triggers leak, change the stored row, or never end, in the real window:
# the leak is refused with one box and leaves nothing in the file; a changed row shows as stored
# (the next change of it goes through); a runaway store is stopped after 30 s with one box, the
# file back at its size, and the window takes the next change.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
"$make_db" 1234.mdb >/dev/null
sql "DELETE FROM 資料表1 WHERE id > 3; CREATE TABLE leak (p TEXT); CREATE TABLE big (b BLOB);
  CREATE TRIGGER dot AFTER UPDATE OF cf ON 資料表1 WHEN new.id = 2 BEGIN
    UPDATE 資料表1 SET cf = new.cf || '.' WHERE id = new.id; END;
  CREATE TRIGGER loop AFTER UPDATE ON 資料表1 WHEN new.id = 3 AND new.cf = 'loop' BEGIN
    INSERT INTO big SELECT zeroblob(1000) FROM
      (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c LIMIT 20000);
    INSERT INTO leak SELECT count(*) FROM
      (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) SELECT n FROM c); END;"
no_box() { titles | grep -qx tableform && fail "a box came up ($1)" || true; }

start_program
xdotool windowactivate --sync "$id"

# The second record's cf: its trigger adds a full stop. The grid must hold "x." as stored, so
# the next change of the same cell (checked against what the grid holds) goes through.
xdotool key --delay 60 Tab Tab Tab Right Right Down
xdotool type --delay 60 "x"
xdotool key --delay 60 Up
seen=$(await_sql "SELECT cf FROM 資料表1 WHERE id = 2" "x.")
[[ $seen == x. ]] || fail "$(sql "SELECT * FROM 資料表1" | tr "\n" " ") the second row's cf is '$seen', not 'x.'"
xdotool key --delay 60 Down
xdotool type --delay 60 "y"
xdotool key --delay 60 Up
seen=$(await_sql "SELECT cf FROM 資料表1 WHERE id = 2" "y.")
no_box "second change of a row its trigger changed"
[[ $seen == y. ]] || fail "the second change left '$seen', not 'y.' (the grid showed what was typed)"

# The third record's cf: its trigger writes 20 MB and then never ends. Stopped after 30 s.
size=$(stat -c %s 1234.mdb)
xdotool key --delay 60 Down Down
xdotool type --delay 60 "loop"
xdotool key --delay 60 Up
answer_box 60 "runaway trigger"
[[ $(stat -c %s 1234.mdb) == "$size" ]] || fail "the file is $(stat -c %s 1234.mdb) bytes, not $size"
[[ $(sql "SELECT count(*) FROM big") == 0 ]] || fail "the stopped store left rows"
[[ $(sql "SELECT cf FROM 資料表1 WHERE id = 3") != loop ]] || fail "the stopped store was kept"
# The record stayed pending: mended, it stores.
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Escape
xdotool type --delay 60 "calm"
xdotool key --delay 60 Up
seen=$(await_sql "SELECT cf FROM 資料表1 WHERE id = 3" "calm")
[[ $seen == calm ]] || fail "after the stop the third row's cf is '$seen', not 'calm'"
no_box "after the stop"

close_form1

# Last, a trigger that would write the file's path into the file: it needs a pragma function,
# which a received file's trigger may not use, so every store of the table is refused.
sql "CREATE TRIGGER spy AFTER UPDATE ON 資料表1 BEGIN
  INSERT INTO leak SELECT file FROM pragma_database_list; END;"
start_program
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Tab Tab Tab Right Right
xdotool type --delay 60 "spied"
xdotool key --delay 60 Down
answer_box 10 "leaking trigger"
xdotool windowactivate --sync "$id"
[[ $(sql "SELECT count(*) FROM leak") == 0 ]] || fail "the trigger wrote: $(sql 'SELECT p FROM leak')"
[[ $(sql "SELECT cf FROM 資料表1 WHERE id = 1") != spied ]] || fail "the refused value was stored"

# Esc twice: the editor's text, then the refused change pending in the record.
xdotool key --delay 60 Escape Escape
no_box "after Esc"
close_form1
echo "ok: a received file's leaking trigger is refused, a changed row shows as stored, a runaway store is stopped and undone"
