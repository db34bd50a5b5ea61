# Sourced helpers: a virtual X display with a small window manager, for running the real
# program where there is no screen. Everything started here stops when the caller exits.

xsession_start() {
  # The program under test runs on this X server and nowhere else, at the screen's own scale,
  # whatever the caller's desktop has set.
  unset WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR \
    QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_SCALE_FACTOR_ROUNDING_POLICY GDK_SCALE
  export QT_QPA_PLATFORM=xcb
  # A bus of its own is started by the tests that need one; never talk to the caller's.
  unset DBUS_SESSION_BUS_ADDRESS
  # Qt wants a private runtime folder; a machine without a login session has none.
  if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
  fi
  local n
  for n in $(seq 90 140); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XSESSION_XVFB=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.1
    done
    if xdpyinfo >/dev/null 2>&1; then
      openbox >/dev/null 2>&1 &
      XSESSION_WM=$!
      for i in $(seq 1 50); do
        wmctrl -m >/dev/null 2>&1 && break
        sleep 0.1
      done
      trap xsession_stop EXIT
      return 0
    fi
    kill "$XSESSION_XVFB" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

xsession_stop() {
  [[ -n "${XSESSION_WM:-}" ]] && kill "$XSESSION_WM" 2>/dev/null || true
  [[ -n "${XSESSION_XVFB:-}" ]] && kill "$XSESSION_XVFB" 2>/dev/null || true
}

# Waits up to 60 seconds for a window with this exact title.
xsession_wait_window() {
  local i
  for i in $(seq 1 600); do
    wmctrl -l 2>/dev/null | awk '{ $1=$2=$3=""; sub(/^ +/, ""); print }' | grep -qx "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Saves a picture of the window with this title, frame included.
xsession_screenshot() {
  sleep 0.5  # let the window paint its first frame
  local id
  id=$(xdotool search --name "^$1\$" | head -1)
  # A window that is not mapped with a frame yet falls back to the whole screen.
  if [[ -z "$id" ]] || ! import -window "$id" -frame "$2" 2>/dev/null; then
    import -window root "$2"
  fi
}
