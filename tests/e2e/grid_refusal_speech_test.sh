#!/usr/bin/env bash
# Keys refused in the open cell editor, as a screen reader hears them: every refused key tells
# its reason on the editor's description, the same key twice in a row too, and the first key
# taken afterwards puts the plain record state back.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
demo_rows 3

start_heard
xdotool windowactivate --sync "$id"

/usr/bin/python3 "$here/grid_refusal_speech.py" || fail "refused keys"
close_form1
