#!/usr/bin/env bash
# The grid worked by keyboard alone with assistive technology listening, as a screen reader
# user works it: after every key, store, delete and closed box the focus reported on the
# accessibility bus is the current cell (or the open cell editor, named by its column and row
# and described by the record's state), no focus is reported from the grid while a button holds
# it, and Ctrl+Tab / Ctrl+Shift+Tab lead out of the grid to the buttons.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
demo_rows 3

start_heard
xdotool windowactivate --sync "$id"

/usr/bin/python3 "$here/grid_screen_reader_walk.py" "$work/1234.mdb" || fail "the walk"
titles | grep -qx tableform && fail "an error box stayed up"
close_form1
