#!/usr/bin/env bash
# Renders the page's icons from the desktop icon, resources/desktop/tiltyard.svg, with Debian's
# rsvg-convert, so the page, the home screen and the desktop show one picture: icon-48.png (the tab's), icon-192.png and
# icon-512.png as drawn, and icon-maskable-512.png with the drawing inside the safe circle
# (the middle 70 %) on a full square of its night blue, which a launcher may cut to any shape.
# Usage: scripts/web-icons.sh OUT_DIR
set -euo pipefail
out="${1:?usage: scripts/web-icons.sh OUT_DIR}"
root="$(cd "$(dirname "$0")/.." && pwd)"
svg="$root/resources/desktop/tiltyard.svg"
command -v rsvg-convert >/dev/null || { echo "web-icons: rsvg-convert is missing (Debian package librsvg2-bin)" >&2; exit 1; }
mkdir -p "$out"
render() {  # size, source, name
  rsvg-convert -w "$1" -h "$1" -o "$out/$3.tmp" "$2"
  mv "$out/$3.tmp" "$out/$3"
}
render 192 "$svg" icon-192.png
# The tab's icon, small: the page loads it before its first frame (the others come when asked for).
render 48 "$svg" icon-48.png
render 512 "$svg" icon-512.png
# The drawing's body (everything inside its <svg> element), scaled into the safe circle.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
body="$(sed -n '/<svg /,/<\/svg>/p' "$svg" | sed '1d;$d')"
background="$(grep -o 'fill="#[0-9a-fA-F]*"' "$svg" | head -n 1)"
cat > "$scratch/maskable.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <rect width="256" height="256" $background/>
  <g transform="translate(38.4 38.4) scale(0.7)">
$body
  </g>
</svg>
SVG
render 512 "$scratch/maskable.svg" icon-maskable-512.png
