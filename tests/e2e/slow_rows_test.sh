#!/usr/bin/env bash
# The real program on a file whose rows are slow to compute: 資料表1 is a view whose every row
# spins through a recursive query (a fraction of a second a row, a minute for the whole).
# Reading every row first would keep the window away for that minute and deaf to SIGTERM; the
# window must come at once, with the rows following in the background, and closing, SIGTERM
# during the read and SIGTERM during the opening must each end the program promptly. The bounds
# asserted are generous; they tell a prompt end from one that waits for the rows.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start

rows=200
sqlite3 1234.mdb "
  CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT);
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
    INSERT INTO t SELECT i, 'a' || i, 'c' || i FROM n;
  CREATE VIEW 資料表1 AS SELECT id, ab, cf,
    (WITH RECURSIVE c(i) AS (SELECT t.id UNION ALL SELECT i + 1 FROM c WHERE i < t.id + 1000000)
       SELECT count(*) FROM c) AS spin
    FROM t;"

now_ms() { date +%s%3N; }
# ends_within SECONDS WHAT [CODES...]: the program ends within SECONDS with one of CODES (0 if
# none are given); prints how long it took.
ends_within() {
  local limit=$1 what=$2 started i rc=0
  shift 2
  local codes=("${@:-0}")
  started=$(now_ms)
  for i in $(seq 1 $((limit * 20))); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$app" 2>/dev/null && fail "$what: still running after ${limit} s"
  wait "$app" || rc=$?
  app=""
  local ok=0 c
  for c in "${codes[@]}"; do [[ $rc -eq $c ]] && ok=1; done
  ((ok)) || fail "$what: exit code $rc"
  echo "$what: ended after $(($(now_ms) - started)) ms"
}

# The window comes while the rows are still being read.
for how in "window manager" SIGTERM; do
  started=$(now_ms)
  "$exe" &
  app=$!
  for _ in $(seq 1 100); do
    titles | grep -qx Form1 && break
    kill -0 "$app" 2>/dev/null || fail "$how: the program ended before its window"
    sleep 0.05
  done
  titles | grep -qx Form1 || fail "$how: no window within 5 s: the opening waits for slow rows"
  echo "$how: the window after $(($(now_ms) - started)) ms"
  titles | grep -qx tableform && fail "$how: a box came up"
  [[ $how == SIGTERM ]] || xsession_screenshot Form1 "$artifacts/slow-rows-window.png"
  case $how in
    "window manager") wmctrl -c Form1 ;;
    SIGTERM) kill -TERM "$app" ;;
  esac
  ends_within 3 "$how during the read"
done

# SIGTERM at moments of the opening itself: before the window. Only while the program sets
# itself up (before it listens for the signal) does the signal's default end it, with 143.
for delay in 0.2 0.5 0.8; do
  "$exe" &
  app=$!
  sleep "$delay"
  kill -TERM "$app"
  ends_within 3 "SIGTERM ${delay} s after the start" 0 143
done
echo "ok: the window at once over slow rows; closing and SIGTERM end the program promptly"
