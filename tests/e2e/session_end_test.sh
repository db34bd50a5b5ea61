#!/usr/bin/env bash
# The end of a session as a desktop brings it: SIGTERM and SIGHUP close the real program the way
# the window manager's close does, so its exit steps run (the database connection is closed,
# which removes the file's write-ahead log) and it ends with exit code 0. The program's title,
# from its file name, is what the desktop shows for it: class name and icon name.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
xsession_start 96
"$make_db" 1234.mdb >/dev/null
# While a connection is open, a database in write-ahead-log mode has its log beside it; closing
# the last connection folds the log back in and removes it.
[[ $(sqlite3 1234.mdb 'PRAGMA journal_mode=WAL;') == wal ]] || fail "no write-ahead log"
# A copy named as another program: its title is Gridedit.
cp "$exe" GridEdit.EXE

close_by() {
  case $1 in
    SIGTERM) kill -TERM "$app" ;;
    SIGHUP) kill -HUP "$app" ;;
    "window manager") wmctrl -c Form1 ;;
  esac
}

for name in SIGTERM SIGHUP "window manager"; do
  ./GridEdit.EXE &
  app=$!
  xsession_wait_window Form1 || fail "$name: no window captioned Form1"
  id=$(xdotool search --name '^Form1$' | head -1)
  class=$(xprop -id "$id" WM_CLASS | sed -n 's/.*= *//p')
  [[ $class == '"GridEdit.EXE", "Gridedit"' ]] || fail "class $class, not Gridedit"
  icon=$(xprop -id "$id" _NET_WM_ICON_NAME | sed -n 's/.*= *//p')
  [[ $icon == '"Gridedit"' ]] || fail "icon name $icon, not Gridedit"
  [[ -e 1234.mdb-wal ]] || fail "$name: the program holds no connection"

  close_by "$name"
  rc=0
  wait "$app" || rc=$?
  app=""
  [[ $rc -eq 0 ]] || fail "$name: exit code $rc"
  [[ -e 1234.mdb-wal ]] && fail "$name: the exit steps did not run: the connection stayed open"
  echo "ok: $name: exit code 0 after the exit steps; class and icon name Gridedit"
done
