#!/usr/bin/env bash
# Runs the screen reader Orca on the real Form1 window, walks it with a fixed series of keys and
# writes what Orca spoke to a transcript: a "## step:" line before each key, then each text Orca
# sent to speech after it, one per line. The walk ends on a large table, read while the person
# moves in it. A tool to run by hand to hear the program as a blind user does; no test and no CI
# job runs it.
#
#   bash scripts/orca_walk.sh [PROGRAM] [OUTPUT]
#
# PROGRAM: the tableform binary, build-release/src/app/tableform unless given (built when
# missing). OUTPUT: the transcript, docs/orca-walk.txt unless given. ORCA_WALK_PAUSE sets the
# seconds to wait after each key (1.5), ORCA_WALK_READ_WAIT those for the large table's read to
# end after Ctrl+End (30), ORCA_WALK_ROWS the large table's rows (15,000,000: enough that a
# release build is still reading them while the person asks where they are). Exits 0 when Orca
# spoke about the program during the walk (more than the names of the keys pressed), 3 when it
# did not, 1 or 2 when the session could not be set up; the session's files are kept then, and
# their folder named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"
program=${1:-$build/src/app/tableform}
output=${2:-$root/docs/orca-walk.txt}
pause=${ORCA_WALK_PAUSE:-1.5}

# The demo database maker of the program's own build, else of build-release.
demo_db="$(dirname "$program")/../../tools/tableform-demo-db"
[[ -x "$demo_db" ]] || demo_db="$build/tools/tableform-demo-db"
if [[ ! -x "$demo_db" || ($# -eq 0 && ! -x "$program") ]]; then
  bash "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTF_BUILD_TESTS=OFF >/dev/null
  ninja -C "$build" -j2 tableform tableform-demo-db
  demo_db="$build/tools/tableform-demo-db"
fi
if [[ ! -x "$program" ]]; then
  echo "orca_walk: no program at $program" >&2
  exit 2
fi
program=$(realpath "$program")
demo_db=$(realpath "$demo_db")
mkdir -p "$(dirname "$output")"
output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"

packages=(
  # the virtual display of scripts/xsession.sh
  xvfb xauth openbox wmctrl xdotool x11-utils x11-xserver-utils dbus-x11
  # the accessibility bus, the screen reader, its speech server with a voice, and libao, whose
  # "null" driver is where the voice goes on a machine without a sound card
  at-spi2-core orca speech-dispatcher speech-dispatcher-espeak-ng libao4
  sqlite3
)
source "$(dirname "${BASH_SOURCE[0]}")/install_missing.sh"
install_missing "${packages[@]}"

# Orca refuses to start while another Orca of the same user runs (and --replace would kill that
# one, which may be someone else's), so say so instead.
if pgrep -u "$(id -u)" -x orca >/dev/null; then
  echo "orca_walk: another Orca of this user is running (pid $(pgrep -u "$(id -u)" -x orca | tr '\n' ' '));" \
    "stop it first" >&2
  exit 2
fi

# Everything of the session lives in one folder: a home of its own, so that neither Orca's
# settings nor speech-dispatcher's nor the program's touch the caller's, and a runtime folder of
# its own, so that the speech server's socket is this session's alone.
work=$(mktemp -d /tmp/orca-walk.XXXXXX)
mkdir -p "$work/home" "$work/runtime" "$work/app" "$work/speechd/modules" "$work/speechd/log"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME SPEECHD_ADDRESS
# Orca turns accessibility on in GSettings; keep that in memory rather than in a dconf database.
export GSETTINGS_BACKEND=memory

orca_log="$work/orca-debug.log"
markers="$work/markers"
: >"$markers"

# Stops a process that this script started, and the processes it started in turn, by their ids.
stop_tree() {
  local pid=$1 kids=() k i
  [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null || return 0
  collect() {
    local c
    for c in $(pgrep -P "$1" 2>/dev/null); do
      kids+=("$c")
      collect "$c"
    done
  }
  collect "$pid"
  kill "$pid" "${kids[@]}" 2>/dev/null || true
  for i in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  for k in "$pid" "${kids[@]}"; do
    kill -0 "$k" 2>/dev/null && kill -9 "$k" 2>/dev/null || true
  done
  # Collects it here, without the shell's note on how it ended.
  wait "$pid" 2>/dev/null || true
  return 0
}

# Closes the program's window as a person does, gives it five seconds to end, then stops it.
close_program() {
  local i
  wmctrl -c Form1 || true
  for i in $(seq 1 50); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
  stop_tree "$app"
}

app="" orca="" speechd="" a11y=""
keep_work=1
cleanup() {
  stop_tree "$app"
  stop_tree "$orca"
  stop_tree "$speechd"
  stop_tree "$a11y"
  # Whatever the session bus started for itself goes with it.
  stop_tree "${XSESSION_DBUS:-}"
  stop_tree "${XSESSION_WM:-}"
  stop_tree "${XSESSION_XVFB:-}"
  xsession_stop
  if ((keep_work)); then
    echo "orca_walk: the session's files are kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

source "$root/scripts/xsession.sh"
xsession_start

# The accessibility bus, started now rather than on the first request for it, so that it is
# this script's own process and ends with it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.out" 2>&1 &
a11y=$!
name_owned() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true
}
for i in $(seq 1 100); do
  name_owned org.a11y.Bus && break
  sleep 0.1
done
if ! name_owned org.a11y.Bus; then
  echo "orca_walk: the accessibility bus did not start (see $work/a11y.out)" >&2
  exit 1
fi

# Speech without a sound card. speech-dispatcher 0.11 plays the voices' sound itself through the
# AudioOutputMethod of its speechd.conf; Debian builds pulse, alsa, oss, nas and libao outputs,
# and none of them is a sink that discards. libao has one, its built-in "null" driver, chosen by
# default_driver in ~/.libao: the voice synthesises every text and the sound goes nowhere, while
# speech-dispatcher reports each text as spoken, as it would on real speakers. (Its "dummy"
# module would also be silent, but says a recorded message instead of the text, through a sound
# player this machine may not have.)
sock="$XDG_RUNTIME_DIR/speechd.sock"
cat >"$work/speechd/speechd.conf" <<EOF
LogLevel 4
LogDir "$work/speechd/log"
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DisableAutoSpawn
EOF
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$work/speechd/modules/"
echo "default_driver=null" >"$HOME/.libao"
speech-dispatcher --run-single --timeout 0 --config-dir "$work/speechd" \
  --communication-method unix_socket --socket-path "$sock" >"$work/speechd/log/out" 2>&1 &
speechd=$!
for i in $(seq 1 100); do
  [[ -S "$sock" ]] && break
  sleep 0.1
done
if [[ ! -S "$sock" ]]; then
  echo "orca_walk: speech-dispatcher did not start (see $work/speechd/log)" >&2
  exit 1
fi
export SPEECHD_ADDRESS="unix_socket:$sock"

# A marker goes into the transcript before each step, at the time the step begins; Orca stamps
# its own lines with the time of day, and the two are merged by time at the end.
mark() {
  printf '%s\t## step: %s\n' "$(date +%H:%M:%S.%6N)" "$1" >>"$markers"
}
step() {
  local what=$1
  shift
  mark "$what"
  xdotool key --delay 100 "$@"
  sleep "$pause"
}

# Orca with a preferences folder of its own: at its first start in an empty one it writes its
# defaults there and asks nothing, and the caller's own settings play no part. --replace is not
# used: it kills every other Orca of this user, wherever it runs. No braille display nor sound
# player here: both are switched off.
#
# Its debug log has a line "SPEECH OUTPUT: '...'" for each text sent to speech. The log that
# --debug-file opens is block-buffered (PYTHONUNBUFFERED reaches only stdout and stderr), and
# its tail is lost when Orca has to be killed, which happens: its SIGTERM handler runs only once
# some accessibility event wakes it. So Orca is started as its launcher starts it, with the log
# opened line-buffered beforehand, at the level --debug sets.
mark "start Orca"
orca_launcher='
import runpy, sys
from orca import debug
debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)
sys.argv = ["orca"] + sys.argv[2:]
runpy.run_path("/usr/bin/orca", run_name="__main__")
'
PYTHONUNBUFFERED=1 /usr/bin/python3 -c "$orca_launcher" "$orca_log" \
  --user-prefs "$work/orca-prefs" --disable braille --disable sound >"$work/orca.out" 2>&1 &
orca=$!
# Orca is up when its greeting reaches the speech server, which also shows that speech works.
for i in $(seq 1 300); do
  grep -q "Message sent to output module" "$work/speechd/log/speech-dispatcher.log" 2>/dev/null && break
  kill -0 "$orca" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$orca" 2>/dev/null; then
  echo "orca_walk: Orca ended at its start:" >&2
  cat "$work/orca.out" >&2
  exit 1
fi
if ! grep -q "Message sent to output module" "$work/speechd/log/speech-dispatcher.log"; then
  echo "orca_walk: Orca said nothing to speech-dispatcher within 30 s of its start" \
    "(see $work/speechd/log and $work/orca.out)" >&2
  exit 1
fi
sleep 2

cd "$work/app"
"$demo_db" 1234.mdb >/dev/null
# Three rows keep the transcript short.
sqlite3 1234.mdb "DELETE FROM 資料表1 WHERE id NOT IN (SELECT id FROM 資料表1 ORDER BY id LIMIT 3)"

mark "start the program; its window is activated (focus in Edit1)"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/app.out" 2>&1 &
app=$!
if ! xsession_wait_window Form1; then
  echo "orca_walk: the program did not show its window (see $work/app.out)" >&2
  exit 1
fi
xdotool windowactivate --sync "$(xdotool search --name '^Form1$' | head -1)"
sleep "$pause"
sleep 1

step "Tab (to Edit2)" Tab
step "Tab (to update)" Tab
step "Tab (into the grid)" Tab
step "Right (to column ab)" Right
step "Down" Down
# "Where am I" is KP_Enter in Orca's default (desktop) layout; Xvfb's keymap has the key, and
# Orca takes it for itself, so the program never sees it.
step "where am I, browsing (KP_Enter)" KP_Enter
step "type x (starts editing the record; the cell editor opens)" x
step "where am I, editing (KP_Enter)" KP_Enter
step "Enter (writes the text, the editor closes)" Return
step "Esc (drops the change)" Escape
step "Down" Down
step "F2 (opens the editor)" F2
step "Esc (closes the editor)" Escape
step "Ctrl+Delete (asks to delete the record)" ctrl+Delete
step "Return (confirms the deletion)" Return
step "Right (to column cf)" Right
step "Right (to column amount)" Right
step "type q (amount takes no letters)" q
step "Esc (closes the editor)" Escape
step "Esc (the record is browsed again)" Escape
step "Right (to column created)" Right
step "type 99" 9 9
step "Enter (writes 99 into the date)" Return
step "Down (leaves the record)" Down
step "Return (closes the message box)" Return
step "Esc (drops the change)" Escape
step "Home (to column id)" Home
step "type 5 (id is read-only)" 5
step "Esc (closes the editor)" Escape
step "Ctrl+Shift+Tab (out of the grid, to update)" ctrl+shift+Tab
step "Tab (into the grid)" Tab
step "Ctrl+Tab (out of the grid, to insert)" ctrl+Tab
step "Shift+Tab (back into the grid)" shift+Tab
# A new record, walked with Tab: every column it moves to is heard by its name.
step "Ctrl+End (to the last record)" ctrl+End
step "Down (a new record at the end)" Down
step "Right (to column ab)" Right
step "type n (the cell editor opens)" n
step "Tab (to column cf)" Tab
step "type m" m
step "Tab (to column amount)" Tab
step "type q (refused)" q
step "type q again (refused again)" q
step "type 5 (taken)" 5
step "Shift+Tab (back to column cf)" shift+Tab
step "Down (stores the new record and begins another)" Down
step "Up (leaves the untouched new record, which goes)" Up
# Another program changes the row while it is being edited: the store is refused, and Esc drops
# the change and tells the row as the file holds it now.
step "Ctrl+Home (to the first record)" ctrl+Home
step "type c (edits cf)" c
mark "another program sets cf of that row to 'green'"
sqlite3 -cmd ".timeout 2000" 1234.mdb "UPDATE 資料表1 SET cf = 'green' WHERE id = (SELECT min(id) FROM 資料表1)"
step "Down (the store meets the other program's change)" Down
step "Return (closes the message box)" Return
step "Esc (drops the change)" Escape
# The "update" button writes the two text boxes into the current record.
step "Ctrl+Shift+Tab (to update)" ctrl+shift+Tab
step "Shift+Tab (to Edit2)" shift+Tab
step "type lime" l i m e
step "Tab (to update)" Tab
step "space (update writes into the current record)" space
mark "end of the walk"

# A large table: the program starts again on ORCA_WALK_ROWS rows, the person goes into the grid
# at once, asks Orca where they are while the rest is read, and goes to the last row.
close_program
large_rows=${ORCA_WALK_ROWS:-15000000}
sqlite3 1234.mdb "DELETE FROM 資料表1;
  WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $large_rows)
  INSERT INTO 資料表1 (id, ab, cf, amount) SELECT x, 'a' || x, 'c' || x, x FROM c;"
mark "start the program on $large_rows rows"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >>"$work/app.out" 2>&1 &
app=$!
if ! xsession_wait_window Form1; then
  echo "orca_walk: the program did not show its window again (see $work/app.out)" >&2
  exit 1
fi
xdotool windowactivate --sync "$(xdotool search --name '^Form1$' | head -1)"
step "Tab Tab Tab (into the grid at once, while rows are read)" Tab Tab Tab
# Orca snoops every key and waits for the program to answer; a program flooding the bus with
# news of the load would answer late, and Orca would pass its own keys on to the grid.
for i in 1 2 3 4; do
  step "where am I, while the rows are read ($i of 4, KP_Enter)" KP_Enter
done
step "Down" Down
mark "Ctrl+End (to the last record: waits for the read)"
xdotool key ctrl+End
# The read's end comes once; a slow build may take a while.
sleep "${ORCA_WALK_READ_WAIT:-30}"
mark "end of the large table"

# Close the program, then Orca.
close_program
kill "$orca" 2>/dev/null || true
for i in $(seq 1 50); do
  kill -0 "$orca" 2>/dev/null || break
  sleep 0.1
done
stop_tree "$orca"

# Orca's debug lines are "HH:MM:SS.ffffff - text", a text's further lines indented by 18
# spaces; a speech line is "SPEECH OUTPUT: '<text>'" followed by the voice's settings (a key
# echo has a space at the end of the text and before the settings).
status=0
python3 - "$orca_log" "$markers" "$output" "$(dpkg-query -W -f='${Version}' orca)" <<'PY' || status=$?
import re, sys

log_path, markers_path, out_path, version = sys.argv[1:5]
stamp = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - (.*)$")
speech = re.compile(r"^SPEECH OUTPUT: '(.*)'(?: voice=\w+)?\s*(?:\{.*\}|\[.*\]|None)?\s*$", re.S)

def seconds(h, m, s):
    return int(h) * 3600 + int(m) * 60 + float(s)

entries = []  # (time, order, line)
with open(markers_path, encoding="utf-8") as f:
    for line in f:
        t, text = line.rstrip("\n").split("\t", 1)
        entries.append([seconds(*t.split(":")), len(entries), text])
start = entries[0][0] if entries else 0

records = []
with open(log_path, encoding="utf-8", errors="replace") as f:
    for line in f:
        line = line.rstrip("\n")
        m = stamp.match(line)
        if m:
            records.append([seconds(m[1], m[2], m[3]), m[4]])
        elif records and line.startswith(" " * 18):
            records[-1][1] += "\n" + line[18:]

spoken = 0
echoes = set()  # entries that only name a key pressed: their text ends in a space
for t, text in records:
    m = speech.match(text)
    if not m:
        continue
    said = " ".join(m[1].split())
    if not said:
        continue
    if m[1].endswith(" "):
        echoes.add(len(entries))
    entries.append([t, len(entries), said])
    spoken += 1

for e in entries:
    if e[0] < start - 3600:  # the walk went past midnight
        e[0] += 86400
entries.sort()
with open(out_path, "w", encoding="utf-8") as f:
    f.write(f"# Orca {version} with its default settings, as scripts/orca_walk.sh ran it\n")
    for _, _, text in entries:
        f.write(text + "\n")

# Orca spoke about the program when it said more during the walk than the names of the keys,
# which it says whatever window has the focus.
def marker_time(name, default):
    return next((t for t, _, x in entries if x.startswith("## step: " + name)), default)
walk_start = marker_time("start the program", start)
walk_end = marker_time("end of the walk", float("inf"))
during_walk = sum(1 for t, i, x in entries
                  if walk_start <= t < walk_end and not x.startswith("## step: ") and i not in echoes)
print(f"orca_walk: Orca spoke {spoken} texts, {during_walk} of them about the program")
# Orca takes KP_Enter for itself; where it did not, the program got an Enter instead, and the
# steps after it do not mean what their markers say.
where_am_i = sum(1 for _, text in records if text.startswith("SPEECH GENERATOR: Starting basicWhereAmI"))
if where_am_i != 6:
    print(f"orca_walk: Orca answered 'where am I' {where_am_i} times, not 6", file=sys.stderr)
if not during_walk:
    print("orca_walk: Orca said nothing about the program: is it accessible at all?", file=sys.stderr)
sys.exit(0 if during_walk else 3)
PY
echo "orca_walk: transcript in $output"
# What the program itself printed (Qt's warnings about its accessibility among them) is worth a
# look whenever there is any.
if [[ -s "$work/app.out" ]]; then
  echo "orca_walk: the program printed (first lines; all in $work/app.out):" >&2
  sort "$work/app.out" | uniq -c | sort -rn | head -5 >&2
  keep_work=1
fi
if ((status == 0)) && [[ ! -s "$work/app.out" ]]; then
  keep_work=0
fi
exit "$status"
