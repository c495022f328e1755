#!/usr/bin/env bash
# Renders docs/league.png: the league screen of a real varn10 run. Four boards of a
# league (the hub and three members) are set up with real varnleague runs
# (tools/league-boards.sh), a member taking December's table. Then varn10 plays a short game there in local mode and the
# caller asks for the league scores; the local screen is dumped in the .BIN screen format
# and drawn by ansilove (Debian package ansilove).
# Usage: tools/league-picture.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
command -v ansilove >/dev/null || { echo "ansilove is missing: apt-get install ansilove" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$top/tools/league-boards.sh"

door=$work/b/door
cp "$top/game/VARN.ANS" "$door/"
printf '"12-22-2026","SysOp",0\r\n' >"$door/VARN.USR"
# Title, no instructions, four 1s into A to D and the fifth ends the game; ENTER, no to
# the board's own list, yes to the league's.
"$top/tools/local-picture.py" "$build/varn10" "$door" 1,1,1,1,1 "$work/league-shown.bin" \
  $'\r' n a b c d $'\r' n y
ansilove -c 80 -o "$top/docs/league.png" "$work/league-shown.bin" >/dev/null
echo "wrote docs/league.png"
