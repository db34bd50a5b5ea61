#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12; a no-op when all is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  locales
  xvfb xauth openbox wmctrl xdotool xclip imagemagick x11-utils x11-xserver-utils
  dbus-x11 at-spi2-core python3-pyatspi
  fonts-dejavu-core fonts-wqy-microhei fonts-liberation2
  dpkg-dev lintian appstream desktop-file-utils file man-db
)

source "$(dirname "${BASH_SOURCE[0]}")/install_missing.sh"
install_missing "${packages[@]}"

# Locales the locale-dependent tests run under: a decimal point and a decimal comma, and a
# code page other than UTF-8 (Big5) for texts that cross from the database to the user.
needed_locales=("en_US.UTF-8 UTF-8" "de_DE.UTF-8 UTF-8" "zh_TW.UTF-8 UTF-8" "zh_TW.BIG5 BIG5")
normalise() { tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/'; }
have=$(locale -a 2>/dev/null | normalise)
gen=0
for entry in "${needed_locales[@]}"; do
  l=${entry%% *}
  key=$(normalise <<<"$l")
  if ! grep -qx "$key" <<<"$have"; then
    grep -qx "$entry" /etc/locale.gen 2>/dev/null || echo "$entry" >>/etc/locale.gen
    gen=1
  fi
done
if ((gen)); then locale-gen >/dev/null; fi
