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
VARN10="$build/varn10" WORK="$work" python3 - <<'PY'
import os, pty, select, time
env = dict(os.environ, TERM="xterm-256color", VARNOK_TEST_CLOCK="2026-12-22 20:15:00",
           VARNOK_TEST_ROLLS="1,2,3,4,5,6,1,3,5,2,4,6", VARNOK_SCREEN_DUMP="board.bin")
pid, fd = pty.fork()
if pid == 0:
    os.chdir(os.environ["WORK"])
    os.execve(os.environ["VARN10"], [os.environ["VARN10"], "LOCAL"], env)
def settle(seconds=0.4):
    end = time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try: os.read(fd, 65536)
            except OSError: return
for key in ["\r", "n"] + list("bbbbbbaacdc"):
    settle()
    os.write(fd, key.encode())
settle(1.0)
os.kill(pid, 15)
settle(0.5)
PY
# A still picture cannot blink: drop the blink bit so blinking cells show their colour.
python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[1::2] = bytes(a & 0x7F for a in b[1::2]); open(sys.argv[1], "wb").write(b)' "$work/board.bin"
ansilove -c 80 -o "$top/docs/board.png" "$work/board.bin" >/dev/null
echo "wrote docs/board.png"
