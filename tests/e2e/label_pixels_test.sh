#!/usr/bin/env bash
# The labels "ab" and "cf" of the real program in a real X server at 96 dpi, pixel by pixel:
# each caption, drawn without any width limit in the window's font on the same display, fits
# the label's stored width, and the label on screen shows exactly that picture.
# Arguments: the program, the demo-database maker, the directory for artifacts, the caption
# drawer (tf-caption-picture).
source "$(dirname "$0")/e2e_common.sh"
picture=$4
xsession_start 96
"$make_db" 1234.mdb >/dev/null

"$exe" &
app=$!
xsession_wait_window Form1 || fail "no window captioned Form1"
id=$(xdotool search --name '^Form1$' | head -1)
xsession_wait_outer "$id" "227 130 544 375" || fail "outer rectangle is $(xsession_outer "$id")"
sleep 0.5  # the first frame is painted
read -r cx cy < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
import -window root shot.png
cp shot.png "$artifacts/label-pixels.png"

# The pixels of a rectangle of the screenshot as "#" (differs from the colour of its top-right
# pixel, which is the window's paper) and "." rows.
ink_rows() {
  convert shot.png -crop "$3x$4+$1+$2" +repage -depth 8 txt:- | awk -v w="$3" '
    NR == 1 { next }
    { split($1, at, /[,:]/); px[at[1], at[2]] = $2; if (at[2] + 1 > h) h = at[2] + 1 }
    END {
      paper = px[w - 1, 0]
      for (y = 0; y < h; y++) { row = ""; for (x = 0; x < w; x++) row = row (px[x, y] == paper ? "." : "#"); print row }
    }'
}

# caption | left | top | stored width, in pixels from the window's client area
for label in "ab|160|48|12" "cf|304|48|9"; do
  IFS='|' read -r caption left top width <<<"$label"
  expected=$("$picture" "$caption" "$width") || fail "\"$caption\" needs more than $width pixels:
$("$picture" "$caption" "$width" || true)"
  grep -q '#' <<<"$expected" || fail "\"$caption\" draws nothing"
  shown=$(ink_rows $((cx + left)) $((cy + top)) $((width + 8)) 13)
  [[ "$shown" == "$expected" ]] || fail "\"$caption\" on screen:
$shown
drawn without a limit:
$expected"
  echo "ok: \"$caption\" fits $width pixels and shows whole"
done

close_form1
