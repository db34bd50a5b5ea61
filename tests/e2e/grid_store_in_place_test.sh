#!/usr/bin/env bash
# Stores that leave the current record where it is, on the real window, on the file and then on
# a PostgreSQL server table: Up on the first record, Ctrl+Home on it, Ctrl+Up on the top row.
# The value typed is stored as its field and the table make it (a number normalised, a text a
# trigger upper-cases), the editor then shows it so (what is typed after it lands behind the
# stored text, not the typed one), and the next move goes on without a box.
# Arguments: the program, the demo-database maker, the directory for artifacts, the caption
# drawer, the program with a budget of the test's, the same on a server.
source "$(dirname "$0")/e2e_common.sh"
server_program=$6
engine=${TF_E2E_ENGINE:-file}

if [[ $engine == file ]]; then
  q() { sql "$1"; }
  sql "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), r REAL);
    INSERT INTO 資料表1 (ab, r) VALUES ('a1', 1), ('a2', 2), ('a3', 3);
    CREATE TRIGGER shout AFTER UPDATE OF ab ON 資料表1 BEGIN
      UPDATE 資料表1 SET ab = upper(new.ab) WHERE id = new.id; END;"
  program=$exe
else
  server_from_env
  q "DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;
    CREATE TABLE \"資料表1\" (id serial PRIMARY KEY, ab varchar(50), r double precision);
    INSERT INTO \"資料表1\" (ab, r) VALUES ('a1', 1), ('a2', 2), ('a3', 3);
    CREATE FUNCTION shout() RETURNS trigger LANGUAGE plpgsql AS
      'BEGIN NEW.ab := upper(NEW.ab); RETURN NEW; END';
    CREATE TRIGGER shout BEFORE UPDATE OF ab ON \"資料表1\" FOR EACH ROW EXECUTE FUNCTION shout();"
  program=$server_program
fi

xsession_start
# await_value COLUMN VALUE WHAT: up to 5 s for the first record's COLUMN to read VALUE, with no
# box up.
await_value() {
  local seen=""
  for _ in $(seq 1 50); do
    seen=$(q "SELECT $1 FROM \"資料表1\" WHERE id = 1" 2>/dev/null || true)
    [[ $seen == "$2" ]] && break
    sleep 0.1
  done
  titles | grep -qx tableform && fail "$engine, $3: a box came up"
  [[ $seen == "$2" ]] || fail "$engine, $3: the first record's $1 is '$seen', not '$2'"
}

exe=$program
start_program
xdotool windowactivate --sync "$id"
# Edit1, Edit2, update, then the grid.
xdotool key --delay 60 Tab Tab Tab

for key in Up ctrl+Home ctrl+Up; do
  # A number, in the last column of the first record.
  xdotool key --delay 60 ctrl+Home End
  xdotool type --delay 60 "1.50"
  xdotool key --delay 60 "$key"
  await_value r 1.5 "$key stores the number"
  # The editor shows the stored 1.5: a digit typed at its end follows that, and Down stores it.
  xdotool key --delay 60 End
  xdotool type --delay 60 "9"
  xdotool key --delay 60 Down
  await_value r 1.59 "$key, then a digit and Down"
  xdotool key --delay 60 Escape

  # A text that the table's trigger upper-cases, in the ab column.
  xdotool key --delay 60 ctrl+Home Home Right
  xdotool type --delay 60 "xy"
  xdotool key --delay 60 "$key"
  await_value ab XY "$key stores the text"
  xdotool key --delay 60 End
  xdotool type --delay 60 "z"
  xdotool key --delay 60 Down
  await_value ab XYZ "$key, then a letter and Down"
  xdotool key --delay 60 Escape
done
[[ $(q "SELECT count(*) FROM \"資料表1\"") == 3 ]] || fail "$engine: records were added"
close_form1 "$engine"
echo "ok ($engine): stores in place show the stored values, and the next move goes on"

if [[ $engine == file ]]; then
  again_on_a_server "$here/$(basename "$0")" "$@"
fi
