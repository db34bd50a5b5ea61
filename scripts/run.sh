#!/usr/bin/env bash
# Builds tableform and starts it on the demo database (made when missing) in ./run/.
# Without a display it starts the program on a virtual one (Xvfb), saves a screenshot of the
# window, and closes it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"
workdir="$root/run"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTF_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 tableform tableform-demo-db

mkdir -p "$workdir"
cd "$workdir"
"$build/tools/tableform-demo-db" 1234.mdb

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/src/app/tableform"
fi

echo "No display found: starting tableform on a virtual display (Xvfb)."
source "$root/scripts/xsession.sh"
xsession_start
"$build/src/app/tableform" &
app=$!
if ! xsession_wait_window Form1; then
  echo "tableform did not show its window" >&2
  kill "$app" 2>/dev/null || true
  exit 1
fi
shot="$workdir/screenshot.png"
xsession_screenshot Form1 "$shot"
echo "Screenshot of the window: $shot"
wmctrl -c Form1 || true
wait "$app" || true
