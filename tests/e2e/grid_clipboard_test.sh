#!/usr/bin/env bash
# Copy and paste through the real X clipboard, on the file and then on a PostgreSQL server table:
# two rows of two cells selected with Shift and the arrows copy out as tab-separated lines, which
# another program (xclip) reads; rows that another program put on the clipboard paste in with
# Ctrl+V, in one step each: as new records where a new record stands, and over the records from
# the current one down, the rows past the last one added.
# Arguments: the program, the demo-database maker, the directory for artifacts, the caption
# drawer, the program with a budget of the test's, the same on a server.
source "$(dirname "$0")/e2e_common.sh"
command -v xclip >/dev/null || fail "xclip is not installed (scripts/deps.sh installs it)"
server_program=$6
engine=${TF_E2E_ENGINE:-file}

if [[ $engine == file ]]; then
  q() { sql "$1"; }
  sql "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50));
    INSERT INTO 資料表1 (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2'), ('a3', 'c3');"
else
  server_from_env
  q "DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;
    CREATE TABLE \"資料表1\" (id serial PRIMARY KEY, ab varchar(50), cf varchar(50));
    INSERT INTO \"資料表1\" (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2'), ('a3', 'c3');"
  exe=$server_program
fi
# rows: every row as id:ab/cf, in key order.
rows() { q "SELECT string_agg(id || ':' || ab || '/' || cf, ',' ORDER BY id) FROM \"資料表1\""; }
[[ $engine == file ]] &&
  rows() { q "SELECT group_concat(id || ':' || ab || '/' || cf, ',') FROM (SELECT * FROM 資料表1 ORDER BY id)"; }
# await_rows VALUE WHAT: up to 5 s for rows to read VALUE, with no box up.
await_rows() {
  local seen=""
  for _ in $(seq 1 50); do
    seen=$(rows 2>/dev/null || true)
    [[ $seen == "$1" ]] && break
    sleep 0.1
  done
  titles | grep -qx tableform && fail "$engine, $2: a box came up"
  [[ $seen == "$1" ]] || fail "$engine, $2: the table holds '$seen', not '$1'"
}

xsession_start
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
expected=$(printf 'a1\tc1\na2\tc2')
[[ $copied == "$expected" ]] || fail "$engine: the clipboard holds '$copied', not the two rows of ab and cf"

# Rows from another program: a new record at the end, then Ctrl+V on its ab cell.
printf 'pasted 1\tq1\npasted 2\tq2\n' | xclip -selection clipboard -i 2>/dev/null
xdotool key --delay 60 ctrl+End Left Down ctrl+v
await_rows "1:a1/c1,2:a2/c2,3:a3/c3,4:pasted 1/q1,5:pasted 2/q2" "rows pasted as new records"

# Three rows on the last record but one: two records take them, the third is added.
printf 'o1\tp1\no2\tp2\no3\tp3\n' | xclip -selection clipboard -i 2>/dev/null
xdotool key --delay 60 ctrl+End Up ctrl+v
await_rows "1:a1/c1,2:a2/c2,3:a3/c3,4:o1/p1,5:o2/p2,6:o3/p3" "rows pasted over records"

close_form1 "$engine"
echo "ok ($engine): cells copied out to the X clipboard, and rows pasted in from it as new records and over records"

if [[ $engine == file ]]; then
  again_on_a_server "$here/$(basename "$0")" "$@"
fi
