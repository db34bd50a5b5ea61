#!/usr/bin/env bash
# The program takes no command-line arguments: options that Qt would read from the command line
# change nothing, one case at a time, while the environment still chooses display and platform.
# Each run must show Form1 on this display at its stored place and outer size, with its class,
# and draw its grid and buttons pixel for pixel as a run without arguments does (a mirrored
# layout or another style would show there).
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start 96
"$make_db" 1234.mdb >/dev/null

# The part of the client area that holds the grid and the buttons (the text boxes are left out:
# the caret blinks there), saved as $2.png from window $1.
grab_controls() {
  local x y
  read -r x y < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
  import -window root -crop "430x165+$((x + 40))+$((y + 115))" +repage "$2.png"
}
same_pixels() { [[ $(compare -metric AE "$1" "$2" null: 2>&1 || true) == 0 ]]; }

# Starts the program with the given arguments and checks what every run must show; leaves it
# running with its window id in $id.
start() {
  "$exe" "$@" &
  app=$!
  xsession_wait_window Form1 || fail "$*: no window captioned Form1 here; windows: $(titles | tr '\n' ' ')"
  id=$(xdotool search --name '^Form1$' | head -1)
  xsession_wait_outer "$id" "227 130 544 375" ||
    fail "$*: outer rectangle is $(xsession_outer "$id"), not 227 130 544 375"
  local class
  class=$(xprop -id "$id" WM_CLASS | sed -n 's/.*= *//p')
  [[ $class == '"tableform", "tableform"' ]] || fail "$*: class $class"
}
stop() {
  close_form1 "$*"
}

# Without arguments: the picture every other run must match, once the window has settled.
start
for _ in $(seq 1 50); do
  grab_controls "$id" a
  sleep 0.2
  grab_controls "$id" b
  same_pixels a.png b.png && break
done
same_pixels a.png b.png || fail "the window never settled"
mv a.png baseline.png
cp baseline.png "$artifacts/arguments-baseline.png"
stop

cases=(
  "-reverse"
  "-qwindowtitle Hello"
  "-title Hello"
  "-geometry 300x200+10+10"
  "-qwindowgeometry 300x200+10+10"
  "-platform offscreen"
  "-display :1999"
  "-name Other"
  "-style Windows"
  "-stylesheet /nonexistent.qss"
)
for case in "${cases[@]}"; do
  read -ra args <<<"$case"
  start "${args[@]}"
  for _ in $(seq 1 50); do
    grab_controls "$id" shot
    same_pixels shot.png baseline.png && break
    sleep 0.2
  done
  same_pixels shot.png baseline.png || {
    cp shot.png "$artifacts/arguments-differs.png"
    fail "$case: the window looks different (arguments-differs.png)"
  }
  stop "$case"
  echo "ok: $case changes nothing"
done
