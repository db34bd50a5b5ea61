#!/usr/bin/env bash
# The real program on screens of 96 and 144 pixels per inch, as a desktop announces them: the
# window keeps its stored place and outer size, its controls and fonts follow the text height of
# its font at that resolution, and scroll bars come when the controls no longer fit.
# Arguments: the program, the demo-database maker, the directory for artifacts.
source "$(dirname "$0")/e2e_common.sh"
"$make_db" 1234.mdb >/dev/null

# dpi | Button1's bounds | Label2's bounds | the window's scroll bars shown. At 144 dpi the font
# of 11 pixels becomes 17 (11 * 144 / 96, rounded), whose "0" is 19 pixels high, so every edge
# is multiplied by 19 and divided by 13; the controls then reach past the client area.
cases=(
  "96|152 248 75 25|304 48 9 13|0"
  "144|222 362 110 37|444 70 13 19|2"
)
for case in "${cases[@]}"; do
  IFS='|' read -r dpi button label bars <<<"$case"
  xsession_start "$dpi"
  start_heard "$dpi dpi"
  xsession_wait_outer "$id" "227 130 544 375" ||
    fail "$dpi dpi: outer rectangle is $(xsession_outer "$id"), not 227 130 544 375"
  xsession_screenshot Form1 "$artifacts/form1-${dpi}dpi.png"

  /usr/bin/python3 "$here/form1_geometry.py" >"geometry-$dpi.txt" || fail "$dpi dpi: no controls"
  grep -qx "push button|update|$button" "geometry-$dpi.txt" ||
    fail "$dpi dpi: update is $(grep '|update|' "geometry-$dpi.txt"), not $button"
  grep -qx "label|cf|$label" "geometry-$dpi.txt" ||
    fail "$dpi dpi: cf is $(grep '^label|cf|' "geometry-$dpi.txt"), not $label"
  shown=$(grep -c '^scroll bar|' "geometry-$dpi.txt" || true)
  [[ $shown -eq $bars ]] || fail "$dpi dpi: $shown scroll bars shown, not $bars"

  close_form1 "$dpi dpi"
  kill "$bus" 2>/dev/null || true
  bus=""
  xsession_stop
  echo "ok: $dpi dpi: outer 227 130 544 375, update at $button, cf at $label, $bars scroll bars"
done
