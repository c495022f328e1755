#!/usr/bin/env bash
# Renders docs/league-web.png: the league's web page of a real varnleague run, in
# headless chromium (Debian package chromium). Four boards of a league (the hub and three
# members) are set up with real varnleague runs (tools/league-boards.sh), a member with
# Web in its VARNLEAG.CFG taking December's table. chromium then takes
# the page's screenshot at a desktop width.
# Usage: tools/league-web-picture.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
command -v chromium >/dev/null || { echo "chromium is missing: apt-get install chromium" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Night Owl's web server serves the page from its web root; its December has two players
# more, so that its own top list runs beside the table.
night_owl_december=("Moonlight Ann" 12480 "Gus Grimm" 7310 "Pixel Pete" 2290 "Lady Lurk" 940
                    "Sam Spade" 610 "Wanda" 380)
before_receive() {
  mkdir -p "$work/www"
  printf 'Web %s\n' "$work/www/league.html" >>"$work/b/door/VARNLEAG.CFG"
}
. "$top/tools/league-boards.sh"

chromium --headless --no-sandbox --disable-gpu --no-first-run --hide-scrollbars \
  --force-device-scale-factor=1 --user-data-dir="$work/profile" --window-size=1000,640 \
  --screenshot="$top/docs/league-web.png" "file://$work/www/league.html" >/dev/null 2>&1
echo "wrote docs/league-web.png"
