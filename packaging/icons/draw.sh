#!/usr/bin/env bash
# Redraws the application icon at every size the package installs, from the window icon's design
# (src/ui/mainicon.png, 32 x 32): a small window whose body holds a grid with one green cell.
# Shapes are given on that 32-unit grid. Larger sizes give every unit the same share of pixels;
# smaller ones leave out whole units, in a fixed order (margins, then the insides of wide areas,
# then shading), so that every remaining line stays one sharp pixel. Needs ImageMagick; the PNGs
# are committed, so building the program does not.
# Usage: bash packaging/icons/draw.sh   (rewrites packaging/icons/hicolor/*/apps/tableform.png)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# colour x0 y0 x1 y1 (inclusive, in units), painted in this order.
shapes=(
  "#000080 1 2 30 29"   # frame and title bar
  "#ffff00 3 3 5 5"     # the title bar's icon
  "#c0c0c0 2 7 29 28"   # the window's body
  "#808080 4 14 27 26"  # the grid's lines, under its cells
  "#bcbcbc 28 14 28 14" "#bcbcbc 28 19 28 19" "#bcbcbc 28 24 28 24"  # lines fading out
  "#bcbcbc 11 27 11 27" "#bcbcbc 19 27 19 27"
)
# The cells: three columns, two whole rows and the top of a third; each has a light top edge,
# and the second and third columns a light left one too.
for row in "15 18" "20 23" "25 26"; do
  read -r top bottom <<<"$row"
  for column in "4 10" "12 18" "20 27"; do
    read -r left right <<<"$column"
    shapes+=("#ffffff $left $top $right $bottom" "#f7f7f7 $left $top $right $top")
    ((left > 4)) && shapes+=("#f7f7f7 $left $top $left $bottom" "#efefef $left $top $left $top")
  done
done
shapes+=("#008000 12 15 18 18")  # the current cell

# The units left out below 32 pixels, first to last; 16 pixels leave out all of them.
drop_x="0 31 28 24 7 15 3 22 9 17 26 5 13 20 12 21"
drop_y="0 31 1 30 27 9 12 4 15 20 25 3 11 17 22 7"

draw() {
  local size=$1 out=$2 args=()
  mapfile -t args < <(printf '%s\n' "${shapes[@]}" | awk -v s="$size" -v dx="$drop_x" -v dy="$drop_y" '
    # edge[v]: the pixel where unit v begins; edge[32] is the size.
    function edges(order, edge,    n, i, v, gone, kept) {
      n = split(order, list, " ")
      for (i = 1; i <= 32 - s && i <= n; ++i) gone[list[i]] = 1
      kept = 0
      for (v = 0; v <= 32; ++v) {
        edge[v] = s >= 32 ? int(v * s / 32 + 0.5) : kept
        if (!(v in gone)) ++kept
      }
    }
    BEGIN { edges(dx, ex); edges(dy, ey) }
    {
      x0 = ex[$2]; x1 = ex[$4 + 1] - 1; y0 = ey[$3]; y1 = ey[$5 + 1] - 1
      if (x1 < x0 || y1 < y0) next  # every unit of it left out at this size
      print "-fill"; print $1; print "-draw"; printf "rectangle %d,%d %d,%d\n", x0, y0, x1, y1
    }')
  mkdir -p "$(dirname "$out")"
  convert -size "${size}x$size" xc:none +antialias "${args[@]}" -strip \
    -define png:exclude-chunks=date,time "PNG32:$out"
}

for size in 16 22 24 32 48 64 128 256; do
  draw "$size" "$here/hicolor/${size}x$size/apps/tableform.png"
done
# The 32-pixel drawing is the window icon itself, pixel for pixel.
differ=$(compare -metric AE "$root/src/ui/mainicon.png" "$here/hicolor/32x32/apps/tableform.png" \
  null: 2>&1 || true)
[[ $differ == 0 ]] || { echo "the 32-pixel icon differs from src/ui/mainicon.png in $differ pixels" >&2; exit 1; }
echo "drew the icon at 16 to 256 pixels; the 32-pixel one matches the window icon"
