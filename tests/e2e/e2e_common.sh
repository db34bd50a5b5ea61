# Sourced first by every end-to-end test. Its arguments: the program, the demo-database maker,
# the directory for artifacts. It gives the test a working folder of its own and stops what the
# test started when it ends, however it ends: the program (its pid in `app`), any helper whose
# pid is added to `also`, and the X session.
set -euo pipefail
exe=$1
make_db=${2:-}
artifacts=${3:-/tmp}
here=$(cd "$(dirname "${BASH_SOURCE[1]}")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$artifacts"
source "$root/scripts/xsession.sh"

work=$(mktemp -d)
app=""
also=()
e2e_cleanup() {
  [[ -n "$app" ]] && kill -KILL "$app" 2>/dev/null || true
  local pid
  for pid in "${also[@]}"; do kill "$pid" 2>/dev/null || true; done
  xsession_stop
  rm -rf "$work"
}
trap e2e_cleanup EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
# The captions of the top-level windows, one a line.
titles() { wmctrl -l | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }'; }
# close_form1 [WHAT]: closes the main window as a user does and expects the program to end with
# exit code 0; WHAT names the case in the failure.
close_form1() {
  wmctrl -c Form1
  local rc=0
  wait "$app" || rc=$?
  app=""
  [[ $rc -eq 0 ]] || fail "${1:+$1: }exit code $rc"
}
# start_program [WHAT]: starts the program, waits for its window and sets `id` to it. WHAT
# names the case in a failure.
start_program() {
  "$exe" &
  app=$!
  xsession_wait_window Form1 || fail "${1:+$1: }no window captioned Form1"
  id=$(xdotool search --name '^Form1$' | head -1)
}

# start_heard [WHAT]: the same, with the accessibility bus running first, as a screen reader's
# desktop has it, on the session's own D-Bus (its pid in `bus`), and assistive technology on.
start_heard() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  bus=$!
  also+=("$bus")
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_program "$@"
}

# demo_rows N: the demo database in the working folder, cut to its first N rows.
demo_rows() {
  "$make_db" 1234.mdb >/dev/null
  sqlite3 1234.mdb "DELETE FROM 資料表1 WHERE id NOT IN (SELECT id FROM 資料表1 ORDER BY id LIMIT $1)"
}

# sql QUERY: runs QUERY on the working folder's 1234.mdb, as another program would.
sql() { sqlite3 -cmd ".timeout 2000" 1234.mdb "$1"; }

# await_sql QUERY VALUE: up to 5 s for QUERY to print VALUE; prints what it printed last.
await_sql() {
  local seen=""
  for _ in $(seq 1 50); do
    seen=$(sql "$1" 2>/dev/null || true)
    [[ $seen == "$2" ]] && break
    sleep 0.1
  done
  echo "$seen"
}

# answer_box SECONDS WHAT: the program's box comes up within SECONDS, and Return closes it.
answer_box() {
  local i
  for i in $(seq 1 $(($1 * 10))); do
    titles | grep -qx tableform && break
    sleep 0.1
  done
  titles | grep -qx tableform || fail "no box ($2)"
  xdotool key --delay 60 Return
  for _ in $(seq 1 50); do
    titles | grep -qx tableform || return 0
    sleep 0.1
  done
  fail "the box stayed ($2)"
}

# server_from_env: points libpq's environment at the throwaway server that pg/with_server.sh
# started (an empty Data Source leaves the server to it), and makes q SQL run SQL there as
# another program would, printing the first column.
server_from_env() {
  local pair
  for pair in $TF_PG_CONNINFO; do
    case ${pair%%=*} in
      host) export PGHOST=${pair#*=} ;;
      port) export PGPORT=${pair#*=} ;;
      user) export PGUSER=${pair#*=} ;;
      dbname) export PGDATABASE=${pair#*=} ;;
    esac
  done
  q() { PGOPTIONS="-c client_min_messages=warning" psql -XAtq -v ON_ERROR_STOP=1 -c "$1"; }
}

# again_on_a_server SCRIPT ARG...: after the file's part, the same test once more on a table of
# a throwaway server of its own (TF_E2E_ENGINE=server); skipped, saying so, where none starts.
again_on_a_server() {
  local script=$1 rc=0
  shift
  xsession_stop
  TF_E2E_ENGINE=server bash "$here/../pg/with_server.sh" bash "$script" "$@" || rc=$?
  if ((rc == 77)); then
    echo "the server part was skipped: no PostgreSQL server can start here"
  elif ((rc != 0)); then
    exit "$rc"
  fi
}
