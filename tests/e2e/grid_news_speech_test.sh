#!/usr/bin/env bash
# What a screen reader is told while records change, on the accessibility bus: every cell the
# editor moves to in a new record is a focus of its own, an empty cell is read "blank" with its
# column's header, and storing, dropping, deleting and the "update" button are told as
# notifications.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start
demo_rows 3

start_heard
xdotool windowactivate --sync "$id"

/usr/bin/python3 "$here/grid_news_speech.py" || fail "what happened to the records"
close_form1
