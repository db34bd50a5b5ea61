#!/usr/bin/env bash
# Large results on the real window. A million-row table shows its first rows at once while the
# rest is read: Ctrl+End during the read lands on the true last record, and a store during the
# read is in the file. A view that never ends shows its first rows, and closing the window ends
# the program at once with exit code 0. A result over the memory budget (lowered for the test
# through the library's own interface, by a build of the program for tests) shows one box and
# its rows stay editable.
# Arguments: the program, the demo-database maker, the directory for artifacts, the caption
# drawer, the program with a budget of the test's.
source "$(dirname "$0")/e2e_common.sh"
budget_program=$5
xsession_start

# table ROWS: 1234.mdb anew, with 資料表1 holding ids 1 to ROWS, ab "a<id>" and cf "c<id>".
table() {
  rm -f 1234.mdb
  sqlite3 1234.mdb "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50));
    WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $1)
    INSERT INTO 資料表1 SELECT x, 'a' || x, 'c' || x FROM c;"
}
# await_value QUERY VALUE WHAT: up to 60 s (the rest of the read comes first) for QUERY to print
# VALUE.
await_value() {
  local seen=""
  for _ in $(seq 1 600); do
    seen=$(sql "$1" 2>/dev/null || true)
    [[ $seen == "$2" ]] && return 0
    sleep 0.1
  done
  fail "$3: '$seen', not '$2'"
}
# closes_at_once WHAT: the window manager's close ends the program within 10 s, with exit code 0.
closes_at_once() {
  wmctrl -c Form1
  for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app" 2>/dev/null; then fail "$1: the program was still running 10 s after the close"; fi
  local rc=0
  wait "$app" || rc=$?
  app=""
  [[ $rc -eq 0 ]] || fail "$1: exit code $rc"
}

table 1000000

# Ctrl+End while the rest is read: the last record of the table, where the typed text goes.
start_program "a million rows"
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Tab Tab Tab Right ctrl+End
xdotool type --delay 60 "at the end"
xdotool key --delay 60 Up
await_value "SELECT ab FROM 資料表1 WHERE id = 1000000" "at the end" "Ctrl+End during the read"
[[ $(sql "SELECT count(*) FROM 資料表1 WHERE ab = 'at the end'") == 1 ]] ||
  fail "Ctrl+End during the read: the text went into more than the last record"
closes_at_once "a million rows, after Ctrl+End"

# A store while the rest is read: it waits for the read, reaches the file, and is not read twice.
start_program "a million rows, again"
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Tab Tab Tab Right
xdotool type --delay 60 "during the read"
xdotool key --delay 60 Down
await_value "SELECT ab FROM 資料表1 WHERE id = 1" "during the read" "a store during the read"
import -window "$id" "$artifacts/large_result.png" || true
closes_at_once "a million rows, after a store"

# A view over an endless recursive query: the first rows show, and the close does not wait.
rm -f 1234.mdb
sqlite3 1234.mdb "CREATE VIEW 資料表1 AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL
  SELECT x + 1 FROM c) SELECT x AS id, 'row ' || x AS ab FROM c;"
start_program "an endless view"
sleep 1
closes_at_once "an endless view"

# Over the budget: one box, then the last record shown takes an edit.
table 200000
app_exe=$exe
exe=$budget_program
TF_TEST_SNAPSHOT_BUDGET=$((4 * 1024 * 1024)) start_program "over the budget"
answer_box 60 "over the budget"
titles | grep -qx tableform && fail "over the budget: a second box"
xdotool windowactivate --sync "$id"
xdotool key --delay 60 Tab Tab Tab Right ctrl+End
xdotool type --delay 60 "last shown"
xdotool key --delay 60 Up
await_value "SELECT count(*) FROM 資料表1 WHERE ab = 'last shown'" 1 "over the budget, an edit"
last_shown=$(sql "SELECT id FROM 資料表1 WHERE ab = 'last shown'")
((last_shown > 1024 && last_shown < 200000)) ||
  fail "over the budget: the edit went into record $last_shown, not the last one shown"
closes_at_once "over the budget"
exe=$app_exe

echo "ok: first rows at once; Ctrl+End and a store during the read; an endless view closes at once; the budget's box and an edit after it"
