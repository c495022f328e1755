#!/usr/bin/env bash
# Renders docs/watch.png: a node watched with varnwatch in a real run. varn10 plays a
# caller on a socket pair, varnwatch attaches to node 1 on a terminal of its own, and the
# sysop presses Home there: the key help takes the status rows. The picture is the node's
# local screen at that moment, dumped in the .BIN screen format (the screen varnwatch
# shows cell for cell) and drawn by ansilove.
# Usage: tools/watch-picture.sh [build-dir]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
command -v ansilove >/dev/null || { echo "ansilove is missing: apt-get install ansilove" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/game/VARN.ANS" "$work/"
BUILD="$build" WORK="$work" python3 - <<'PY'
import fcntl, os, pty, select, shutil, signal, socket, struct, subprocess, termios, time
build, work = os.environ["BUILD"], os.environ["WORK"]
os.chdir(work)
# Node 1, the BBS leaving the local display on (line 7).
lines = ["COM1:", "38400", "8", "1", "38400", "Y", "Y", "N", "N", "Ann Caller", "Springfield",
         "555-0100", "555-0101", "SECRET", "100", "5", "12/21/26", "3600", "60", "GR", "23", "Y",
         "1,2,3", "1", "12/31/99", "7", "Z", "0", "0", "0", "1000", "C:\\UP", "C:\\DL", "Sys Op",
         "Test", "00:00", "Y", "Y", "N", "7", "0", "Night Owl BBS", "20:05", "20:05", "32768",
         "0", "0", "0", "None", "0", "0"]
open("DOOR.SYS", "w").write("\n".join(lines) + "\n")
open("VARN.CFG", "w").write("DOOR.SYS\r\nNight Owl BBS\r\nSys\r\nOp\r\n0,3,VARN.BUL\r\n")
open("VARN.USR", "w").write('"12-22-2026","Ann Caller",0\r\n')
caller, door_side = socket.socketpair()
env = dict(os.environ, TERM="dumb", VARNOK_TEST_CLOCK="2026-12-22 20:15:00",
           VARNOK_TEST_ROLLS="1,2,3,4,5,6,1,3,5,2,4,6", VARNOK_SCREEN_DUMP="watch.bin")
door = subprocess.Popen([build + "/varn10", "VARN.CFG", "FD"], stdin=door_side,
                        stdout=door_side, stderr=subprocess.DEVNULL, env=env)
door_side.close()
def settle(fds, seconds=0.4):
    end = time.time() + seconds
    while time.time() < end:
        for fd in select.select(fds, [], [], 0.05)[0]:
            try:
                data = os.read(fd, 65536)
            except OSError:  # a terminal whose program has ended
                fds.remove(fd)
                continue
            if fd == caller.fileno() and b"\x1b[6n" in data:
                caller.send(b"\x1b[1;1R")
for key in ["\r", "n"] + list("bbbbbbaacdc"):
    settle([caller.fileno()])
    caller.send(key.encode())
settle([caller.fileno()])
pid, terminal = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.execve(build + "/varnwatch", ["varnwatch", "1"], dict(os.environ, TERM="xterm-256color"))
both = [caller.fileno(), terminal]
settle(both)
os.write(terminal, b"\x1bOH")  # Home
settle(both, 1.0)
shutil.copy("watch.bin", "picture.bin")
os.write(terminal, b"\x1d")
settle(both)
door.send_signal(signal.SIGTERM)
door.wait()
PY
# A still picture cannot blink: drop the blink bit so blinking cells show their colour.
python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[1::2] = bytes(a & 0x7F for a in b[1::2]); open(sys.argv[1], "wb").write(b)' "$work/picture.bin"
ansilove -c 80 -o "$top/docs/watch.png" "$work/picture.bin" >/dev/null
echo "wrote docs/watch.png"
