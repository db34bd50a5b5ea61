#!/usr/bin/env bash
# A table whose rows take more than the program may hold in memory, on the real window, with the
# program in a memory control group (v1 or v2) whose limit is below what the rows take: the
# rows after the first go to a spill file on the disk, so the program is not killed; Ctrl+End
# reaches the last row and an edit there is stored, and a copy of every row is refused with a
# box rather than the system killing the program. The spill file is the user's alone while
# the program runs, and nothing of it is left after a kill -9. Skipped (77), saying why, where
# no memory group can be made.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"

limit=$((256 * 1024 * 1024))
group=""
if [[ -w /sys/fs/cgroup/memory ]]; then
  group=/sys/fs/cgroup/memory/tableform-e2e-$$
  mkdir "$group" && echo "$limit" >"$group/memory.limit_in_bytes" || group=""
elif grep -qw memory /sys/fs/cgroup/cgroup.controllers 2>/dev/null &&
  [[ -w /sys/fs/cgroup/cgroup.subtree_control ]]; then
  echo +memory >/sys/fs/cgroup/cgroup.subtree_control 2>/dev/null || true
  group=/sys/fs/cgroup/tableform-e2e-$$
  mkdir "$group" && echo "$limit" >"$group/memory.max" || group=""
fi
if [[ -z $group ]]; then
  echo "skipped: no memory control group can be made here (not root, or no writable cgroup memory controller)"
  exit 77
fi
# oom_kills: how many processes the system killed in the group for want of memory.
oom_kills() {
  if [[ -f $group/memory.oom_control ]]; then
    awk '$1 == "oom_kill" { print $2 }' "$group/memory.oom_control"
  else
    awk '$1 == "oom_kill" { print $2 }' "$group/memory.events"
  fi
}
release_group() {
  e2e_cleanup
  [[ -n $group ]] && rmdir "$group" 2>/dev/null || true
}
trap release_group EXIT

# 1.6 million rows of about 240 bytes: near 400 MB of values against a limit of 256 MB.
rows=1600000
sql "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT);
  WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < $rows)
  INSERT INTO 資料表1 SELECT x, printf('%0200d', x), 'c' || x FROM c;"

spill=$work/spill
mkdir "$spill"
xsession_start
TMPDIR=$spill sh -c 'echo $$ >"$1/cgroup.procs" && exec "$2"' sh "$group" "$exe" &
app=$!
xsession_wait_window Form1 || fail "no window captioned Form1 under the memory limit"
id=$(xdotool search --name '^Form1$' | head -1)
xdotool windowactivate --sync "$id"

# The spill file, while the program runs: in the folder TMPDIR names, with no name there,
# readable and writable by the user alone.
spilled=""
for _ in $(seq 1 100); do
  for fd in /proc/"$app"/fd/*; do
    target=$(readlink "$fd" || true)
    if [[ $target == "$spill"/* ]]; then
      spilled=$fd
      break 2
    fi
  done
  sleep 0.1
done
[[ -n $spilled ]] || fail "no spill file in $spill while the rows are read"
[[ $(stat -L -c %a "$spilled") == 600 ]] || fail "the spill file's mode is $(stat -L -c %a "$spilled"), not 600"
[[ -z $(ls -A "$spill") ]] || fail "the spill file has a name in $spill: $(ls -A "$spill")"

# Ctrl+End waits for the whole read, then an edit of the last row is stored.
xdotool key --delay 60 Tab Tab Tab Right ctrl+End
xdotool type --delay 60 "at the end"
xdotool key --delay 60 Up
seen=""
for _ in $(seq 1 900); do
  kill -0 "$app" 2>/dev/null || fail "the program ended under the memory limit (killed: $(oom_kills))"
  seen=$(sql "SELECT ab FROM 資料表1 WHERE id = $rows" 2>/dev/null || true)
  [[ $seen == "at the end" ]] && break
  sleep 0.1
done
[[ $seen == "at the end" ]] || fail "Ctrl+End and an edit under the memory limit: the last row holds '${seen:0:40}'"
titles | grep -qx tableform && fail "a box under the memory limit"
[[ $(oom_kills) == 0 ]] || fail "the system killed $(oom_kills) processes of the group"
import -window "$id" "$artifacts/memory_limit.png" || true

# A copy of every row would need more than the limit leaves: one box says how many rows would
# fit, and the program goes on, not killed. (Esc first closes the cell editor, whose Ctrl+A
# and Ctrl+C would be its own.)
xdotool key --delay 60 Escape ctrl+a ctrl+c
answer_box 60 "a copy past the memory limit"
kill -0 "$app" 2>/dev/null || fail "the program ended on a copy past the memory limit (killed: $(oom_kills))"
[[ $(oom_kills) == 0 ]] || fail "the system killed $(oom_kills) processes of the group on the copy"

# kill -9: nothing of the spill file is left.
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=""
[[ -z $(ls -A "$spill") ]] || fail "after kill -9, $spill holds $(ls -A "$spill")"
echo "ok: $rows rows under a $((limit >> 20)) MB memory limit, the last one reached and edited, a copy of all refused with a box; the spill file unnamed, mode 600, gone after kill -9"
