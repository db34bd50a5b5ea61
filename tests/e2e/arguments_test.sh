#!/usr/bin/env bash
# The program takes no command-line arguments: options that Qt would read from the command line
# change nothing, one case at a time, while the environment still chooses display and platform.
# Each run must show Form1 on this display at its stored place and outer size, with its class
# and a grid that reads left to right.
# Arguments: the program, the demo-database maker, the directory for artifacts.
set -euo pipefail
exe=$1
make_db=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/scripts/xsession.sh"
xsession_start 96

work=$(mktemp -d)
bus_pid=""
app=""
cleanup() {
  [[ -n "$app" ]] && kill "$app" 2>/dev/null || true
  [[ -n "$bus_pid" ]] && kill "$bus_pid" 2>/dev/null || true
  xsession_stop
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }
titles() { wmctrl -l | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }'; }
"$make_db" 1234.mdb >/dev/null
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus_pid=$!

cases=(
  "-reverse"
  "-qwindowtitle Hello"
  "-title Hello"
  "-geometry 300x200+10+10"
  "-qwindowgeometry 300x200+10+10"
  "-platform offscreen"
  "-display :1999"
  "-name Other"
  "-style Windows -reverse"
)
for case in "${cases[@]}"; do
  read -ra args <<<"$case"
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$exe" "${args[@]}" &
  app=$!
  xsession_wait_window Form1 || fail "$case: no window captioned Form1 here; windows: $(titles | tr '\n' ' ')"
  id=$(xdotool search --name '^Form1$' | head -1)
  xsession_wait_outer "$id" "227 130 544 375" ||
    fail "$case: outer rectangle is $(xsession_outer "$id"), not 227 130 544 375"
  class=$(xprop -id "$id" WM_CLASS | sed -n 's/.*= *//p')
  [[ $class == '"tableform", "tableform"' ]] || fail "$case: class $class"
  # Left to right, the grid's first column title sits at its left edge.
  /usr/bin/python3 "$here/form1_geometry.py" >geometry.txt || fail "$case: no controls"
  read -r tx _ < <(sed -n 's/^grid title|[^|]*|//p' geometry.txt)
  [[ -n "$tx" && $tx -lt 100 ]] || fail "$case: the grid reads right to left: $(grep '^grid' geometry.txt | tr '\n' ' ')"
  wmctrl -c Form1
  rc=0
  wait "$app" || rc=$?
  app=""
  [[ $rc -eq 0 ]] || fail "$case: exit code $rc"
  echo "ok: $case changes nothing"
done
