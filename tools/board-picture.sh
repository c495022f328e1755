#!/usr/bin/env bash
# Renders docs/board.png: the local screen of a real varn10 run in the middle of a game,
# dumped in the .BIN screen format and drawn by ansilove (Debian package ansilove).
# Usage: tools/board-picture.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
command -v ansilove >/dev/null || { echo "ansilove is missing: apt-get install ansilove" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/game/VARN.ANS" "$work/"
printf '"12-22-2026","SysOp",0\r\n' >"$work/VARN.USR"
# Title, no instructions, then pyramid B filled and a few more numbers placed.
"$top/tools/local-picture.py" "$build/varn10" "$work" 1,2,3,4,5,6,1,3,5,2,4,6 "$work/board.bin" \
  $'\r' n b b b b b b a a c d c
# A still picture cannot blink: drop the blink bit so blinking cells show their colour.
python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[1::2] = bytes(a & 0x7F for a in b[1::2]); open(sys.argv[1], "wb").write(b)' "$work/board.bin"
ansilove -c 80 -o "$top/docs/board.png" "$work/board.bin" >/dev/null
echo "wrote docs/board.png"
