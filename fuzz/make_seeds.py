#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The text drop files are the sample files of the reader tests (tests/dropfile), so the
seeds follow the readers when their tests change; the rest are small real-looking files.
Run from anywhere: python3 fuzz/make_seeds.py
"""
import pathlib
import re
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
CUT = b"\n--8<--\n"


def crlf(lines):
    return b"".join(l.encode("latin-1") + b"\r\n" for l in lines)


def lf(lines):
    return b"".join(l.encode("latin-1") + b"\n" for l in lines)


def c_string(literal):
    return bytes(literal, "latin-1").decode("unicode_escape")


def test_lines(test_file, function):
    """The string literals of `std::vector<std::string> function() { return {...}; }`."""
    text = (ROOT / "tests" / "dropfile" / test_file).read_text(encoding="latin-1")
    match = re.search(r"std::vector<std::string> " + function + r"\(\) \{\s*return \{(.*?)\n  \};",
                      text, re.S)
    if not match:
        raise SystemExit(f"no {function}() in {test_file}")
    body = re.sub(r"//[^\n]*", "", match.group(1))
    return [c_string(s) for s in re.findall(r'"((?:[^"\\]|\\.)*)"', body)]


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def record(size, seed, fields):
    data = bytearray(((i * 7 + seed) & 0xFF) for i in range(size))
    for offset, value in fields:
        data[offset:offset + len(value)] = value
    return bytes(data)


def text(value, width, pad=b" "):
    value = value.encode("latin-1")[:width]
    return value + pad * (width - len(value))


def integer(value):
    return struct.pack("<h", value)


def pcboard_sys(user_record=2):
    return record(128, 11, [
        (0, b"-1"), (2, b" 0"), (4, b" 0"), (6, b"-1"), (8, b" "), (9, b"-1"), (11, b"Y"),
        (13, text("38400", 5)), (18, text("14400", 5)), (23, integer(user_record)),
        (25, text("JOHN", 15)), (52, integer(600)), (54, integer(0)), (56, b"10:00"),
        (84, text("JOHN SMITH", 25)), (109, integer(45)), (111, bytes([3])), (125, b"2")])


def user_file_record(seed=5):
    return record(400, seed, [
        (25, text("BOSTON, MA", 24)), (61, text("617-555-0101", 13)),
        (74, text("617-555-0102", 13)), (87, b"940315"), (98, b"Y"), (99, b"Z"),
        (101, b"940301"), (107, bytes([20])), (108, integer(57)), (110, bytes([23])),
        (111, integer(4)), (113, integer(9)), (123, text("  Likes pyramids  ", 30)),
        (185, b"951231")])


def users_sys():
    z = b"\0"
    return record(258, 29, [
        (39, bytes([0])), (40, text("JANE Q DOE", 26, z)), (66, text("A CITY NAME", 25, z)),
        (104, text("212-555-0199", 14, z)), (118, text("212-555-0200", 14, z)),
        (134, b"09:59 "), (140, bytes([1])), (141, b"X"), (145, integer(30)),
        (147, integer(99)), (149, bytes([24])), (150, integer(6)), (152, integer(7)),
        (158, text("Plays at night", 31, z)), (220, integer(15)), (222, integer(0))])


def pcboard_dat(user_file):
    return crlf([user_file if n == 29 else f"line {n}" for n in range(1, 120)])


def dropfile_seeds():
    # Header: kind, flags, year-1980, month-1, day-1, hour, minute, minutes used (2 bytes).
    def header(kind, flags=0):
        return bytes([kind, flags, 46, 11, 21, 14, 20, 10, 0])

    users = "/bbs/USERS"
    pcb = pcboard_sys()
    write("dropfile", "pcboard_sys", header(0) + CUT.join(
        [pcb, pcboard_dat(users), user_file_record(9) + user_file_record()]))
    write("dropfile", "pcboard_sys_pcbdat", header(0, 1 | 8) + CUT.join(
        [pcb, pcboard_dat(users), user_file_record(9) + user_file_record()]))
    write("dropfile", "users_sys", header(1) + CUT.join(
        [users_sys(), pcboard_dat(users), user_file_record(9) + user_file_record(), pcb]))
    door_sys = test_lines("door_sys_test.cpp", "DoorSys")
    write("dropfile", "door_sys", header(2) + crlf(door_sys))
    write("dropfile", "door_sys_lf", header(2, 4 | 8) + lf(door_sys))
    write("dropfile", "callinfo_bbs", header(3) + crlf(test_lines("callinfo_bbs_test.cpp", "CallinfoBbs")))
    chain = [""] * 29
    for n, value in {3: "PAT JONES", 8: "12/01/26", 11: "80", 14: "1", 16: "3599", 20: "2400",
                     21: "3", 27: "6", 29: "9"}.items():
        chain[n - 1] = value
    write("dropfile", "chain_txt", header(4) + crlf(chain))
    write("dropfile", "dorinfo_def", header(5) + crlf(test_lines("dorinfo_def_test.cpp", "DorinfoDef")))
    write("dropfile", "sfdoors_dat", header(6) + crlf(test_lines("sfdoors_dat_test.cpp", "SfdoorsDat")))
    wc_door = ["0"] * 52
    for n, value in {1: "COM0:", 2: "2400", 10: "DOOR NAME", 11: "DOOR CITY", 15: "77",
                     19: "99", 44: "08:00"}.items():
        wc_door[n - 1] = value
    write("dropfile", "userinfo_dat", header(7) + CUT.join(
        [crlf(test_lines("userinfo_dat_test.cpp", "UserinfoDat")), crlf(wc_door)]))
    write("dropfile", "gtuser_bbs", header(8) + CUT.join(
        [crlf(["A JOHN SMITH;JR X 9600,2400 ANSI 12/20/26 60 45 14:10"]), lf(["2", "3"])]))
    write("dropfile", "tribbs_sys", header(9) + crlf(test_lines("tribbs_sys_test.cpp", "TribbsSys")))
    door32 = test_lines("door32_sys_test.cpp", "Door32Sys")
    write("dropfile", "door32_sys", header(10) + lf(door32))
    write("dropfile", "door32_sys_lower",
          header(10, 4) + crlf(["0", "0", "0"] + door32[3:9] + ["ansi "]))


def score_lines(entries):
    return crlf(l for date, name, score in entries for l in (f'"{date}"', f'"{name}"', score))


def score_file_seeds():
    # Header: flags, game score (2 bytes).
    entries = [("12-20-2026", "John Smith", "1250"), ("12-21-2026", "Pat Jones", "980"),
               ("12-22-2026", "Fuzz Caller", "40")]
    write("score_file", "three", bytes([0x03, 0x2C, 0x01]) + score_lines(entries))
    write("score_file", "winner", bytes([0x1F, 0xE8, 0x03]) +
          score_lines([("11-30-2026", "No Winner", "0")]))
    write("score_file", "damaged", bytes([0x10, 0, 0]) +
          b'"12-20-2026"\r\n"Quote "the" Name"\r\n 12.5\r\n\r\n7\r\n"12-21-2026"\r\n'
          b'"12-22-2026"\r\nBare Name\r\n-40\r\n\x1ajunk')
    # A caller's name as a hostile drop file gives it: a forged entry, escape sequences.
    write("score_file", "hostile_name", bytes([0x41, 0x2C, 0x01]) +
          score_lines([("12-20-2026", "Sysop", "9000")]) + CUT +
          b'Sysop"\r\n2000000000\r\n"x\x1b[2J')


def day_log_seeds():
    # Header: daily limit, flags.
    write("day_log", "today", bytes([3, 1]) + crlf(
        ['"12-22-2026","John Smith",1', '"12-22-2026","Fuzz Caller",1',
         '"12-22-2026","John Smith",0']))
    write("day_log", "yesterday", bytes([5, 0]) + crlf(['"12-21-2026","Fuzz Caller",1']))
    write("day_log", "odd", bytes([2, 1]) + lf(
        ['"12-22-2026","Smith, John",1', '12-22-2026,Bare,2.5', '', '"12-22-2026"']))
    # A name ending in a line end would cut its record in two.
    write("day_log", "hostile_name", bytes([3, 2]) + crlf(['"12-22-2026","John Smith",1']) +
          CUT + b'Bob",1\n"12-21-2026')


def config_seeds():
    # Header: flags; then command tail, configuration file, environment values.
    config = crlf([r"C:\PCB\PCBOARD.SYS", "The Pyramid BBS", "Sam", "Sysop",
                   '"unused",3,"C:\\PCB\\GEN\\VARN.BLT"'])
    write("config", "pcboard", b"\0" + CUT.join([b"VARN.CFG /7 FD", config, b""]))
    write("config", "tokens", b"\0" + CUT.join(
        [b"varn.cfg *%IRQ%", crlf([r"%PCBDRIVE%%PCBDIR%\NODE%PCBNODE%\DOOR.SYS", "BBS", "A", "B",
                                   "x,5,bull.ans"]), lf(["C:", r"\PCB", "3", "1"])]))
    write("config", "gtuser", b"\0" + CUT.join(
        [b"VARN.CFG", crlf(["/gt/GTUSER.BBS", "GT", "Gary", "T", "2", "3", "x, 1.5 ,\"b.ans\""]),
         b""]))
    write("config", "local", b"\1" + CUT.join(
        [b"LOCAL", crlf([r"C:\BBS\DORINFO1.DEF", "BBS", "A", "B", "x,4,BULL.ANS"]), b""]))


def screen_seeds():
    # Header: window top-1, bottom-1, cursor row-1, column-1, split point.
    esc = b"\x1b["
    write("screen", "board", bytes([0, 22, 0, 0, 7]) + esc + b"2J" + esc + b"1;33;44m" +
          esc + b"5;10H\xc9\xcd\xcd\xbb" + esc + b"6;10H\xba  \xba" + esc + b"0m" + esc + b"s" +
          esc + b"23;1HPress ENTER" + esc + b"u" + esc + b"K" + esc + b"6n")
    write("screen", "scroll", bytes([0, 22, 21, 70, 3]) + b"line one\r\nline two\r\n" +
          b"x" * 200 + b"\b\b\x07\t\ttab\x0c" + b"after form feed\n" * 30)
    write("screen", "moves", bytes([2, 20, 10, 40, 9]) + esc + b"3A" + esc + b"99B" + esc +
          b"10C" + esc + b"200D" + esc + b";H" + esc + b"25;80f@" + esc + b"1;5;31;47m*" +
          b"\x1b\x1b[" + b"\x1bX" + esc + b"12;")


def input_line_seeds():
    # Header: max length, time-out, flags; then the caller's bytes, then the sysop's keys.
    write("input_line", "word", bytes([10, 60, 2 | 4 | 8]) + b"hello\r")
    write("input_line", "one_key", bytes([1, 60, 1 | 4 | 8]) + b"b")
    write("input_line", "editing", bytes([0, 0, 2 | 4 | 8 | 32]) +
          b"hello " + b"x" * 73 + b"\b" * 75 + b"!\x7f\r")
    write("input_line", "ansi_reply", bytes([0, 5, 2 | 4 | 8]) + b"\x1b[12;40Rok\r")
    write("input_line", "ansi_detection", bytes([3, 0, 2 | 128]) + b"\x1b[24;1Ryes\r")
    write("input_line", "telnet", bytes([20, 30, 2 | 4]) +
          b"\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x00\xff\xf0ab\xff\xffc\r\n\x00")
    # A telnet line: the ANSI detection's answer with commands inside, keys with CR NUL.
    write("input_line", "telnet_line", bytes([0x80 | 20, 30, 2 | 4 | 128]) +
          b"\xff\xfb\x18\x1b\xff\xf1[24;\xff\xfa\x1f\x00\x50\x00\x18\xff\xf080R"
          b"\xff\xfd\x03ab\xff\xffc\r\x00d\xff\xfa\x18" + b"x" * 600 + b"\r\n")
    # A UTF-8 caller on a telnet line: glyphs, a sequence split by a command, broken ones.
    write("input_line", "utf8_line", bytes([0x80 | 30, 0x80 | 30, 2 | 4]) +
          "é╔".encode() + b"\xe2\xff\xf1\x95\x90" + b"\xc0\xaf\xed\xa0\x80a\xe2\x95b\r\x00")
    write("input_line", "sysop_keys", bytes([0, 0, 2 | 4 | 8 | 16]) + b"abc" + CUT +
          b"\0\x3d\0\x48x\0\x3f\x1b")
    write("input_line", "local", bytes([5, 0, 2 | 64]) + CUT + b"hi\r")


def caller_line_seeds():
    # Header: flags (1 telnet, 2 UTF-8, 4 ANSI detection first, 8 auto return, 16 echo),
    # maximum length; then the caller's bytes.
    iac = 255
    write("caller_line", "telnet_answer", bytes([1 | 4 | 16, 20]) +
          bytes([iac, 251, 24]) + b"\x1b" + bytes([iac, 241]) + b"[24;" +
          bytes([iac, 250, 31, 0, 80, 0, 24, iac, 240]) + b"80R" + b"hello\r\x00bye\r\n")
    write("caller_line", "utf8_telnet", bytes([1 | 2 | 8 | 16, 3]) +
          "é╔═".encode() + b"\xe2" + bytes([iac, 241]) + b"\x95\x97ab\xff\xffc\r\x00")
    write("caller_line", "utf8_broken", bytes([2 | 16, 0]) +
          b"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80a\xe2\x95b\r")
    write("caller_line", "no_se", bytes([1 | 4, 10]) + bytes([iac, 250, 24, 0]) + b"x" * 700 +
          b"\x1b[1;1Rok\r\x00")


def telnet_seeds():
    # Header: how the stream is cut into reads; then the caller's bytes.
    iac, sb, se, will, wont, do, dont = 255, 250, 240, 251, 252, 253, 254
    naws = bytes([iac, sb, 31, 0, 80, 0, 24, iac, se])
    write("telnet", "negotiation", bytes([1]) + bytes([iac, do, 1, iac, will, 3, iac, wont, 34,
                                                      iac, dont, 24]) + b"a\r\0" + naws)
    write("telnet", "ttype_naws", bytes([7]) + bytes([iac, sb, 24, 0]) + b"ANSI" +
          bytes([iac, se]) + naws + b"B\r\n\xff\xff")
    write("telnet", "cursor_report", bytes([3]) + b"\x1b[24" + bytes([iac, 241]) + b";80" + naws +
          b"R\r\0")
    write("telnet", "no_se", bytes([9]) + bytes([iac, sb, 24, 0]) + b"x" * 600 + b"ok\r\0")
    write("telnet", "utf8", bytes([5]) + "é╔═╗░☺€".encode() + b"\xc0\xaf\xed\xa0\x80\xe2\x95A")
    write("telnet", "built", bytes([2]) + bytes([0, 65, 1, 13, 16 | 32 | 2, 13, 4, 1, 3,
                                                   5 | 8, 0, 132, 0, 43, 5, 24, 3, 0, 65, 66,
                                                   6, 241, 3, 255]))


def display_seeds():
    # Header: flags, colour; then the text (also the file).
    write("display", "markup", bytes([2, 0x0e]) + b"Welcome to {Varnok} by *@Sam@ and %|blinking| *%~both~ `!")
    write("display", "plain_pages", bytes([1 | 2, 0x0f]) +
          crlf(f"Line {n} of the instructions: fill @four@ pyramids." for n in range(1, 50)))
    write("display", "ansi_screen", bytes([4, 0x1f]) + b"\x1b[2J\x1b[1;33;44mVARNOK\x1b[0m\r\n" +
          b"\x1b[10C\xc9\xcd\xbb\x1b[B\x1b[3D\xc8\xcd\xbc\r\n" * 30)


def watch_frame(kind, payload=b""):
    return struct.pack("<HB", len(payload), kind) + payload


def watch_seeds():
    # Header: the screen's text; then what the watcher sends, in pieces.
    attach, key, ack, shell_done, detach = 16, 17, 18, 19, 20
    write("watch", "attach_keys_ack", bytes([0]) + CUT.join([
        watch_frame(attach, b"\x01"), watch_frame(ack) + watch_frame(key, b"x") +
        watch_frame(key, b"\x00\x48"), watch_frame(key, b"\x00\x44") + watch_frame(key, b"\x1b") +
        watch_frame(ack), watch_frame(shell_done) + watch_frame(detach)]))
    write("watch", "lister", bytes([3]))
    write("watch", "split_frames", bytes([7]) + CUT.join([
        b"\x01", b"\x00\x10", b"\x01\x02\x00", b"\x11\x00\x3f", watch_frame(ack)]))
    write("watch", "wrong_version", bytes([1]) + watch_frame(attach, b"\x09"))
    write("watch", "oversized", bytes([2]) + watch_frame(attach, b"\x01") + b"\xff\x7f\x11" + b"k" * 64)
    write("watch", "key_flood", bytes([4]) + watch_frame(attach, b"\x01") +
          b"".join(watch_frame(key, bytes([c])) for c in b"abcdefghijklmnopqrstuvwxyz0123456789!"))
    # What a door sends, as varnwatch reads it (the same bytes read both ways).
    cursor = b"\x16\x29\x01"
    write("watch", "door_frames", bytes([5]) + watch_frame(3, cursor + b" \x07" * 2000) +
          watch_frame(4, cursor + struct.pack("<HH", 80, 3) + b"A\x1eB\x1eC\x1e"))


def league_seeds():
    # Header: which reader (0 standings, 1 table, 2 signature line, 3 VARNLEAG.CFG,
    # 4 members file, 5 hub state, 6 the files kept for the door); then its bytes.
    header = (b"varnok-league 1\nkind %s\nleague Pyramid League\nfrom 21:1/101\n"
              b"month 2026-12\nsequence 1798000000\nsent 2026-12-22 15:00:00\n")
    write("league", "standings", bytes([0]) + header % b"standings" +
          b"board Night Owl\nentries 2\nentry 10840 12-22-2026 Test Caller\n"
          b"entry 0 12-01-2026 Ann \x1b[2J\x94\n")
    write("league", "table", bytes([1]) + header % b"table" +
          b"winner 2026-11 9000 11-30-2026 21:1/102 Bob\nboards 2\nboard 21:1/101 Night Owl\n"
          b"board 21:1/102 Other Place\nentries 2\nentry 10840 12-22-2026 21:1/101 Test Caller\n"
          b"entry 5 12-02-2026 21:1/102 Zed\n")
    write("league", "signed", bytes([2]) + header % b"standings" + b"board B\nentries 0\n" +
          b"signature " + b"ab" * 32 + b" " + b"cd" * 64 + b"\n")
    write("league", "config", bytes([3]) + crlf([
        "; a board", "League Pyramid League", "Address 21:1/101", "Board Night Owl",
        "Hub 21:1/100", "Outbound /var/spool/ftn/outb", "Inbound /var/spool/ftn/inb",
        "Flavour hold", "OutboundZone 2"]))
    write("league", "members", bytes([4]) + lf([
        "# members", "21:1/101 " + "3b" * 32, "21:1/102.4\t" + "8a" * 32]))
    write("league", "hub_state", bytes([5]) + lf([
        "varnok-hub-state\t1", "table\t1798000100\t" + "0f" * 32, "closed\t2026-11",
        "winner\t2026-11\t9000\t11-30-2026\t21:1/102\tOther Place\tBob",
        "listed\t21:1/101\t1798000100", "linking\t21:1/102\t1798000100"]))
    write("league", "kept_files", bytes([6]) + crlf([
        "Varnok league table", "League\tPyramid League", "Month\t2026-12",
        "Sequence\t1798000100", "Made\t12-22-2026 16:00:00", "Received\t12-22-2026 16:05:00",
        "10840\t12-22-2026\tNight Owl\tTest Caller",
        "2026-11\t9000\t11-30-2026\tOther Place\tBob"]))
    # The mailer's folders (7 the hub's inbound, 8 a member's, 9 the outbound): eight bytes
    # of how each file goes in (signer: 0 none, 1 member 21:1/101, 2 member 21:1/102, 3 the
    # hub, 4 an unknown key; a fifth of it 4 a link, 5 a FIFO), then the files.
    standings = (b"varnok-league 1\nkind standings\nleague Pyramid League\nfrom 21:1/101\n"
                 b"month 2026-12\nsequence 1797950000\nsent 2026-12-22 14:00:00\n"
                 b"board Night Owl\nentries 2\nentry 10840 12-22-2026 Test Caller\n"
                 b"entry 5 12-01-2026 Evil\xc2\x9b2J\n")
    table = (b"varnok-league 1\nkind table\nleague Pyramid League\nfrom 21:1/100\n"
             b"month 2026-12\nsequence 1797950000\nsent 2026-12-22 14:00:00\nwinner none\n"
             b"boards 1\nboard 21:1/101 Night Owl\nentries 1\n"
             b"entry 10840 12-22-2026 21:1/101 Test Caller\n")
    write("league", "hub_inbound", bytes([7, 1, 0, 3, 25, 20, 1, 0, 0]) +
          CUT.join([standings, standings.replace(b"1797950000", b"9999999999999999999"),
                    table, b"x", b"y", standings.replace(b"month 2026-12", b"month 2026-11")]))
    write("league", "member_inbound", bytes([8, 3, 3, 0, 1, 0, 0, 0, 0]) +
          CUT.join([table, table.replace(b"1797950000", b"1797950001"), table, standings]))
    write("league", "outbound", bytes([9]) +
          b"^/var/spool/ftn/outb/file.pkt\r\n#/x/y\r\n\n~/done" + CUT + b"12345\n")


def main():
    dropfile_seeds()
    score_file_seeds()
    day_log_seeds()
    config_seeds()
    screen_seeds()
    input_line_seeds()
    caller_line_seeds()
    display_seeds()
    telnet_seeds()
    watch_seeds()
    league_seeds()


if __name__ == "__main__":
    main()
