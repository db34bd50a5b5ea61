#!/usr/bin/env bash
# Waits in the middle of an operation on the real window, each ended from outside: the wait for
# the end of a read (Ctrl+End while five million rows are read, its progress box up), a long
# paste (its progress box up) and the question before a delete. SIGTERM or the window manager's
# close ends the program promptly with exit code 0 whatever waits; what the operation had not
# finished is not stored (a cut paste leaves nothing, a question not answered deletes nothing),
# the file stays whole, and Esc gives the read's wait up with the window going on as before.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start

rows=5000000
sql "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50));
  WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $rows)
  INSERT INTO 資料表1 SELECT x, 'a' || x, 'c' || x FROM c;"

# await_progress WHAT: up to 10 s for the progress box (captioned as the program) to show.
await_progress() {
  for _ in $(seq 1 100); do
    titles | grep -qx tableform && return 0
    sleep 0.1
  done
  fail "$1: no progress box"
}
# ends_by HOW WHAT: ends the program by SIGTERM or the window manager's close; it must be gone
# within 10 s (the time it took is printed), with exit code 0 and the file whole.
ends_by() {
  local began=$SECONDS rc=0
  case $1 in
    SIGTERM) kill -TERM "$app" ;;
    close) wmctrl -c Form1 ;;
  esac
  for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app" 2>/dev/null && fail "$2: still running 10 s after $1"
  wait "$app" || rc=$?
  app=""
  ((rc == 0)) || fail "$2: exit code $rc after $1"
  [[ $(sql "PRAGMA integrity_check") == ok ]] || fail "$2: the file is damaged"
  echo "ok: $2: ended by $1 within $((SECONDS - began + 1)) s"
}
start() {
  start_program "$1"
  xdotool windowactivate --sync "$id"
}

# The read's wait, ended from outside: what was typed meanwhile was meant for after it, and
# nothing of it is stored.
for how in SIGTERM close; do
  start "the read's wait, $how"
  xdotool key --delay 60 Tab Tab Tab Right ctrl+End
  await_progress "the read's wait, $how"
  xdotool type --delay 60 "typed"
  ends_by "$how" "the read's wait"
  [[ $(sql "SELECT count(*) FROM 資料表1 WHERE ab LIKE '%typed%'") == 0 ]] ||
    fail "the read's wait, $how: a key typed during it was stored"
done

# Esc gives the read's wait up: the box goes, the current record stays the first, and the
# window takes the next edit at once.
start "the read's wait given up"
xdotool key --delay 60 Tab Tab Tab Right ctrl+End
await_progress "the read's wait given up"
xdotool key Escape
for _ in $(seq 1 50); do
  titles | grep -qx tableform || break
  sleep 0.1
done
titles | grep -qx tableform && fail "the read's wait given up: the box stayed"
xdotool type --delay 60 "after esc"
xdotool key --delay 60 Down
[[ $(await_sql "SELECT ab FROM 資料表1 WHERE id = 1" "after esc") == "after esc" ]] ||
  fail "the read's wait given up: the first record did not take the edit"
ends_by SIGTERM "after the read's wait given up"

# A long paste over the records from the first one down, ended while its box is up: the
# transaction is undone, so none of it is stored.
seq 1 200000 | sed 's/^/pasted /' | xclip -selection clipboard -i
start "a long paste"
xdotool key --delay 60 Tab Tab Tab Right ctrl+v
await_progress "a long paste"
ends_by SIGTERM "a long paste"
[[ $(sql "SELECT count(*) FROM 資料表1 WHERE ab LIKE 'pasted %'") == 0 ]] ||
  fail "a long paste cut short by SIGTERM was stored"

# The question before a delete, unanswered when the program is asked to end: nothing deleted.
start "the delete question"
xdotool key --delay 60 Tab Tab Tab Down ctrl+Delete
xsession_wait_window Confirm || fail "the delete question: no box"
ends_by SIGTERM "the delete question"
[[ $(sql "SELECT count(*) FROM 資料表1 WHERE id = 2") == 1 ]] ||
  fail "the delete question: the record was deleted without an answer"
