#!/usr/bin/env bash
# Large results on the real window, on the file and then on a PostgreSQL server table. A
# million-row table shows its first rows at once while the rest is read: Ctrl+End during the
# read lands on the true last record, and a store during the read is stored. A view that never
# ends shows its first rows, and closing the window ends the program at once with exit code 0.
# A result over the memory budget (lowered for the test through the library's own interface, by
# a build of the program for tests) shows one box and its rows stay editable.
# Arguments: the program, the demo-database maker, the directory for artifacts, the caption
# drawer, the program with a budget of the test's, the same on a server.
source "$(dirname "$0")/e2e_common.sh"
budget_program=$5
server_program=$6
engine=${TF_E2E_ENGINE:-file}

if [[ $engine == file ]]; then
  # q SQL: runs SQL as another program would and prints the first column.
  q() { sql "$1"; }
  # table ROWS: 資料表1 anew with ids 1 to ROWS, ab "a<id>" and cf "c<id>".
  table() {
    rm -f 1234.mdb
    q "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50));
      WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $1)
      INSERT INTO 資料表1 SELECT x, 'a' || x, 'c' || x FROM c;"
  }
  endless() {
    rm -f 1234.mdb
    q "CREATE VIEW 資料表1 AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)
      SELECT x AS id, 'row ' || x AS ab FROM c;"
  }
  program=$exe
  limited=$budget_program
else
  # libpq's environment names the server for the server program's empty Data Source.
  server_from_env
  fresh() { q "DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;"; }
  table() {
    fresh
    q "CREATE TABLE \"資料表1\" (id serial PRIMARY KEY, ab varchar(50), cf varchar(50));
      INSERT INTO \"資料表1\" (ab, cf) SELECT 'a' || x, 'c' || x FROM generate_series(1, $1) x;"
  }
  endless() {
    fresh
    q "CREATE VIEW \"資料表1\" AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)
      SELECT x AS id, 'row ' || x AS ab FROM c;"
  }
  program=$server_program
  limited=$server_program
fi

xsession_start
# await_value QUERY VALUE WHAT: up to 60 s (the rest of the read comes first) for QUERY to print
# VALUE.
await_value() {
  local seen=""
  for _ in $(seq 1 600); do
    seen=$(q "$1" 2>/dev/null || true)
    [[ $seen == "$2" ]] && return 0
    sleep 0.1
  done
  fail "$engine, $3: '$seen', not '$2'"
}
# closes_at_once WHAT: the window manager's close ends the program within 10 s, with exit code 0.
closes_at_once() {
  wmctrl -c Form1
  for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then fail "$engine, $1: still running 10 s after the close"; fi
  local rc=0
  wait "$app" || rc=$?
  app=""
  [[ $rc -eq 0 ]] || fail "$engine, $1: exit code $rc"
}
# start PROGRAM WHAT: PROGRAM's window, activated.
start() {
  exe=$1 start_program "$engine, $2"
  xdotool windowactivate --sync "$id"
}

table 1000000

# Another program writes to a row not read yet while the rest is read: it goes through within a
# second. The file reads in ranges, so the row shows as that program left it (the store below
# checks ab as read, and is refused if it is not what the file holds); the server's cursor
# sees the table as it was when it began, so that program writes another column there.
start "$program" "a million rows"
if [[ $engine == file ]]; then
  sqlite3 -cmd ".timeout 1000" 1234.mdb \
    "UPDATE 資料表1 SET ab = 'elsewhere' WHERE id = 1000000" ||
    fail "file: another program's write waited for the read"
else
  PGOPTIONS="-c client_min_messages=warning -c lock_timeout=1000 -c statement_timeout=1000" \
    psql -XAtq -v ON_ERROR_STOP=1 -c "UPDATE \"資料表1\" SET cf = 'elsewhere' WHERE id = 1000000" ||
    fail "server: another program's write waited for the read"
fi

# Ctrl+End while the rest is read: the last record of the table, where the typed text goes.
xdotool key --delay 60 Tab Tab Tab Right ctrl+End
xdotool type --delay 60 "at the end"
xdotool key --delay 60 Up
await_value "SELECT ab FROM \"資料表1\" WHERE id = 1000000" "at the end" "Ctrl+End during the read"
[[ $(q "SELECT count(*) FROM \"資料表1\" WHERE ab = 'at the end'") == 1 ]] ||
  fail "$engine, Ctrl+End during the read: the text went into more than the last record"
closes_at_once "a million rows, after Ctrl+End"

# A store while the rest is read: it goes between two ranges (or beside the cursor), reaches the
# table, and is not read twice.
start "$program" "a million rows, again"
xdotool key --delay 60 Tab Tab Tab Right
xdotool type --delay 60 "during the read"
xdotool key --delay 60 Down
await_value "SELECT ab FROM \"資料表1\" WHERE id = 1" "during the read" "a store during the read"
import -window "$id" "$artifacts/large_result_$engine.png" || true
closes_at_once "a million rows, after a store"

# A view over an endless recursive query: the first rows show, and the close does not wait.
endless
start "$program" "an endless view"
sleep 1
closes_at_once "an endless view"

# Over the budget: one box, then the last record shown takes an edit.
table 200000
TF_TEST_SNAPSHOT_BUDGET=$((4 * 1024 * 1024)) start "$limited" "over the budget"
answer_box 60 "$engine, over the budget"
titles | grep -qx tableform && fail "$engine, over the budget: a second box"
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Tab Tab Tab Right ctrl+End
xdotool type --delay 60 "last shown"
xdotool key --delay 60 Up
await_value "SELECT count(*) FROM \"資料表1\" WHERE ab = 'last shown'" 1 "over the budget, an edit"
last_shown=$(q "SELECT id FROM \"資料表1\" WHERE ab = 'last shown'")
((last_shown > 1024 && last_shown < 200000)) ||
  fail "$engine, over the budget: the edit went into record $last_shown, not the last one shown"
closes_at_once "over the budget"
echo "ok ($engine): first rows at once; Ctrl+End and a store during the read; an endless view closes at once; the budget's box and an edit after it"

if [[ $engine == file ]]; then
  again_on_a_server "$here/$(basename "$0")" "$@"
fi
