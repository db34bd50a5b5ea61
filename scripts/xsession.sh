# Sourced helpers: a virtual X display with a small window manager, for running the real
# program where there is no screen. Everything started here stops when the caller exits.

# xsession_start [DPI]: the screen announces DPI pixels per inch (Xft.dpi, as desktops set it),
# 96 unless given. The program meets the same surroundings whatever the caller's desktop has:
# the X platform, no scaling of Qt's own, and a D-Bus session of its own.
xsession_start() {
  local dpi=${1:-96}
  unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_FONT_DPI QT_USE_PHYSICAL_DPI \
    QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY GDK_SCALE SESSION_MANAGER
  local v
  for v in $(compgen -e); do
    [[ $v == QT_*SCALE* ]] && unset "$v"
  done
  export QT_QPA_PLATFORM=xcb
  # Never talk to the caller's bus: the session starts its own below.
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
    Xvfb ":$n" -screen 0 1280x1024x24 -dpi "$dpi" -nolisten tcp -noreset >/dev/null 2>&1 &
    XSESSION_XVFB=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && break
      sleep 0.1
    done
    if xdpyinfo >/dev/null 2>&1; then
      xrdb -nocpp -merge <<<"Xft.dpi: $dpi"
      eval "$(dbus-launch --sh-syntax)"
      export DBUS_SESSION_BUS_ADDRESS
      XSESSION_DBUS=$DBUS_SESSION_BUS_PID
      openbox >/dev/null 2>&1 &
      XSESSION_WM=$!
      for i in $(seq 1 50); do
        wmctrl -m >/dev/null 2>&1 && break
        sleep 0.1
      done
      # A caller with its own way of ending stops the session there.
      [[ -n $(trap -p EXIT) ]] || trap xsession_stop EXIT
      return 0
    fi
    kill "$XSESSION_XVFB" 2>/dev/null || true
  done
  echo "could not start Xvfb" >&2
  return 1
}

xsession_stop() {
  [[ -n "${XSESSION_DBUS:-}" ]] && kill "$XSESSION_DBUS" 2>/dev/null || true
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

# The outer rectangle of a window, "x y width height": the client's place and size with the
# frame the window manager reports; "no frame yet" before it has one.
xsession_outer() {
  local x y w h extents l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  [[ -n "$extents" ]] || { echo "no frame yet"; return; }
  IFS=, read -r l r t b <<<"$extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Waits up to 10 seconds for window $1's outer rectangle to become "$2". The frame arrives after
# the window is mapped, and the window answers it with a new client size.
xsession_wait_outer() {
  local i
  for i in $(seq 1 100); do
    [[ $(xsession_outer "$1") == "$2" ]] && return 0
    sleep 0.1
  done
  return 1
}
