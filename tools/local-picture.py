#!/usr/bin/env python3
"""Plays varn10 LOCAL on a pseudo-terminal and keeps its local screen: the picture scripts'
common run. Usage: local-picture.py VARN10 DIRECTORY ROLLS PICTURE KEY...
In DIRECTORY, with the test clock at 2026-12-22 20:15:00 and the rolls ROLLS, each KEY is
typed once the door has settled; the local screen as it then stands (.BIN format) is
copied to PICTURE before the door is ended."""
import os, pty, select, shutil, sys, time

varn10, directory, rolls, picture, keys = (os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3],
                                          sys.argv[4], sys.argv[5:])
dump = os.path.join(directory, "screen.bin")
env = dict(os.environ, TERM="xterm-256color", VARNOK_TEST_CLOCK="2026-12-22 20:15:00",
           VARNOK_TEST_ROLLS=rolls, VARNOK_SCREEN_DUMP=dump)
pid, fd = pty.fork()
if pid == 0:
    os.chdir(directory)
    os.execve(varn10, [varn10, "LOCAL"], env)


def settle(seconds=0.4):
    end = time.time() + seconds
    while time.time() < end:
        if select.select([fd], [], [], 0.05)[0]:
            try:
                os.read(fd, 65536)
            except OSError:
                return


for key in keys:
    settle()
    os.write(fd, key.encode())
settle(1.0)
# The screen as it stands now; the door's last screen (after the signal) is another.
shutil.copy(dump, picture)
os.kill(pid, 15)
settle(0.5)
