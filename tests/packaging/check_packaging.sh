#!/usr/bin/env bash
# The install and the Debian package, made from the programs already built:
#   check_packaging.sh BUILD_DIR SOURCE_DIR VERSION [ARCH [EMULATOR WORDS...]]
# ARCH is the package's Debian architecture (this machine's when not given); a cross
# build's programs run through the EMULATOR WORDS (qemu-user and its arguments).
# - `make install`'s own command into a temporary DESTDIR under /usr/local holds exactly
#   the expected files and modes; the installed programs run from there, the start script
#   starts a node of the door (CDPATH set or not), varnok-setup makes a door directory
#   from the installed files;
# - the manual pages lint clean and render without warnings, and their synopsis is the
#   programs' --help;
# - the package lists the expected files, depends on what the programs link, has its
#   programs built with Debian's hardening flags (hardening-check), a machine-readable
#   copyright file, passes lintian, installs into and is purged from a temporary dpkg root
#   without a trace, and its varnok-setup works there;
# - systemd accepts the units for a door directory.
# Nothing is installed on the machine itself. Tools that are missing (lintian, mandoc,
# systemd-analyze, hardening-check) are reported and their checks skipped.
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
version=$3
arch=${4:-$(dpkg --print-architecture)}
emulator=("${@:5}")
# One of the built programs, run as this machine can run it.
run() { "${emulator[@]}" "$@"; }
work=$(mktemp -d "${TMPDIR:-/tmp}/varnok-packaging.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Modes must not depend on the installing user's umask.
umask 077

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
note() { echo "-- $*"; }
have() { command -v "$1" >/dev/null 2>&1; }
# "MODE TYPE PATH" of everything under a directory, sorted.
listing() { (cd "$1" && find . -mindepth 1 -printf '%m %y %P\n' | LC_ALL=C sort -k3); }
same() {  # same WHAT EXPECTED-FILE ACTUAL-FILE
  if ! diff -u "$2" "$3" >"$work/diff"; then
    fail "$1 differs (- expected, + actual):"
    cat "$work/diff"
  fi
}

# --- make install into a DESTDIR -----------------------------------------------------------
note "make install PREFIX=/usr/local DESTDIR=..."
root=$work/root
# The Makefile's own install command, without its build step (the build is done).
install_command=$(make -s -n --no-print-directory -C "$source" install BUILD="$build" \
  PREFIX=/usr/local DESTDIR="$root" | tail -n 1)
(cd "$source" && eval "$install_command") >"$work/install.log" || {
  cat "$work/install.log"
  fail "make install's command failed: $install_command"
}
cat >"$work/expected-install" <<'EOF'
755 d usr
755 d usr/local
755 d usr/local/bin
755 f usr/local/bin/varn10
755 f usr/local/bin/varnkill
755 f usr/local/bin/varnleague
755 f usr/local/bin/varnok-setup
755 f usr/local/bin/varnwatch
755 d usr/local/lib
755 d usr/local/lib/systemd
755 d usr/local/lib/systemd/user
644 f usr/local/lib/systemd/user/varnkill@.service
644 f usr/local/lib/systemd/user/varnkill@.timer
644 f usr/local/lib/systemd/user/varnleague-hub@.service
644 f usr/local/lib/systemd/user/varnleague-hub@.timer
644 f usr/local/lib/systemd/user/varnleague@.service
644 f usr/local/lib/systemd/user/varnleague@.timer
755 d usr/local/share
755 d usr/local/share/doc
755 d usr/local/share/doc/varnok
644 f usr/local/share/doc/varnok/BENCHMARKS.md
644 f usr/local/share/doc/varnok/LICENSE
644 f usr/local/share/doc/varnok/README.md
755 d usr/local/share/man
755 d usr/local/share/man/man6
644 f usr/local/share/man/man6/varn10.6
644 f usr/local/share/man/man6/varnkill.6
644 f usr/local/share/man/man6/varnleague.6
644 f usr/local/share/man/man6/varnok-setup.6
644 f usr/local/share/man/man6/varnwatch.6
755 d usr/local/share/varnok
644 f usr/local/share/varnok/VARN.ANS
644 f usr/local/share/varnok/VARN.CFG.example
644 f usr/local/share/varnok/VARNLEAG.CFG.example
755 f usr/local/share/varnok/varn10-node
EOF
listing "$root" >"$work/actual-install"
same "the installed files" "$work/expected-install" "$work/actual-install"

prefix=$root/usr/local
grep -qx 'ExecStart=/usr/local/bin/varnkill' "$prefix/lib/systemd/user/varnkill@.service" ||
  fail "the installed service does not start /usr/local/bin/varnkill"
grep -qx 'ExecStart=-/usr/local/bin/varnleague receive' "$prefix/lib/systemd/user/varnleague@.service" &&
  grep -qx 'ExecStart=/usr/local/bin/varnleague send' "$prefix/lib/systemd/user/varnleague@.service" &&
  grep -qx 'ExecStart=/usr/local/bin/varnleague hub' "$prefix/lib/systemd/user/varnleague-hub@.service" ||
  fail "the installed league services do not start /usr/local/bin/varnleague"
grep -q '"/usr/local/bin/varn10"' "$prefix/share/varnok/varn10-node" ||
  fail "the installed start script does not start /usr/local/bin/varn10"

# --- The installed programs run from there --------------------------------------------------
empty=$work/empty
mkdir "$empty"
programs="varn10 varnkill varnwatch varnok-setup varnleague"
for program in $programs; do
  for word in --version --help; do
    if ! (cd "$empty" && run "$prefix/bin/$program" "$word" >"$work/out" 2>"$work/err"); then
      fail "$program $word did not exit 0"
    fi
    [ -s "$work/err" ] && fail "$program $word wrote to standard error: $(cat "$work/err")"
    [ -z "$(ls -A "$empty")" ] || fail "$program $word left files: $(ls -A "$empty")"
    cp "$work/out" "$work/$program$word"
  done
  [ "$(cat "$work/$program--version")" = "$program (Varnok) $version" ] ||
    fail "$program --version printed: $(cat "$work/$program--version")"
  # The usage fits one screen of 80 by 24, with the shell's prompt below it.
  [ "$(wc -l <"$work/$program--help")" -le 23 ] && [ "$(wc -L <"$work/$program--help")" -le 79 ] ||
    fail "$program --help is more than a screen"
done

# One summary, once: nothing was done, so nothing is "completed!". Each line of the log
# begins with the date and time it was written.
if (cd "$empty" && run "$prefix/bin/varnkill" </dev/null >"$work/out" 2>&1); then
  printf '%s\n' "Varnok Update Processing" \
    "No Varnok score file (VARN.SCR) here: nothing was changed." >"$work/expected"
  sed -E 's/^[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} //' "$work/out" >"$work/unstamped"
  cmp -s "$work/expected" "$work/unstamped" && [ "$(grep -cE '^[0-9]{2}-[0-9]{2}-' "$work/out")" = 2 ] ||
    fail "varnkill in an empty directory printed: $(cat "$work/out")"
else
  fail "varnkill in an empty directory did not exit 0: $(cat "$work/out")"
fi

# The start script, copied into a door directory, starts node 7 of the door: the drop
# file named through %PCBNODE% is read, and written back in CR LF lines at the end (the
# caller's line, standard input, is at its end at once). The directory's path holds
# "local" and "fd", which are no flags there. Its varn10 is the DESTDIR one (behind the
# emulator's words, if any). A session of its own keeps a door that went local off the
# terminal of whoever runs the tests.
door=$work/usr/local/fdoors/varnok
mkdir -p "$door/node7"
emulated=$(printf '"%s" ' "${emulator[@]}")
sed "s|\"/usr/local/bin/varn10\"|${emulator[*]:+$emulated}\"$prefix/bin/varn10\"|" \
  "$prefix/share/varnok/varn10-node" >"$door/varn10-node"
chmod 755 "$door/varn10-node"
printf '%s\n' "$door/node%PCBNODE%/DOOR.SYS" "Test BBS" Sys Op "0,3,$door/VARNTOP.ANS" \
  >"$door/VARN.CFG"
printf '%s\n' COM1: 38400 8 1 38400 Y N N N "Test Caller" Springfield 555-0100 555-0101 \
  SECRET 100 5 12/21/26 3600 60 GR 23 Y 1,2,3 1 12/31/99 7 Z 0 0 0 1000 'C:\BBS\UP' \
  'C:\BBS\DL' "Sys Op" Test 00:00 Y Y N 7 0 "Test BBS" 14:55 14:55 32768 0 0 0 None 0 0 \
  >"$door/node7/DOOR.SYS"
if (cd "$work" && VARNOK_TEST_CLOCK='2026-12-21 15:00:00' setsid -w timeout 60 \
  "$door/varn10-node" 7 </dev/null >"$work/out" 2>"$work/err"); then
  [ "$(head -n 1 "$door/node7/DOOR.SYS" | od -An -c | tr -s ' ')" = " C O M 1 : \r \n" ] ||
    fail "the node's DOOR.SYS was not written back"
  [ -e "$door/LINTEL.ERR" ] && fail "the door logged an error: $(cat "$door/LINTEL.ERR")"
  [ -s "$work/err" ] && fail "the door wrote to standard error: $(cat "$work/err")"
else
  fail "varn10-node 7 did not exit 0"
fi
status=0
"$door/varn10-node" </dev/null >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q '^usage: varn10-node NODE' "$work/err" ||
  fail "varn10-node without a node number: exit $status, $(cat "$work/err")"
# Started by a relative path with CDPATH set, as from a shell whose CDPATH holds another
# tree with its own varnok/VARN.CFG: the script still changes into its own directory, and
# cd prints nothing on standard output (the caller's line).
decoy=$work/decoy
mkdir -p "$decoy/varnok/node7"
printf '%s\n' "$decoy/varnok/node%PCBNODE%/DOOR.SYS" "Decoy BBS" De Coy "0,3,$decoy/B.ANS" \
  >"$decoy/varnok/VARN.CFG"
printf '%s\n' COM1: 38400 >"$decoy/varnok/node7/DOOR.SYS"
sed -n '3,$p' "$door/node7/DOOR.SYS" | tr -d '\r' >>"$decoy/varnok/node7/DOOR.SYS"
cp "$decoy/varnok/node7/DOOR.SYS" "$door/node7/DOOR.SYS"
decoy_before=$(od -An -c "$decoy/varnok/node7/DOOR.SYS")
if (cd "$door/.." && CDPATH=$decoy VARNOK_TEST_CLOCK='2026-12-21 15:00:00' setsid -w timeout 60 \
  varnok/varn10-node 7 </dev/null >"$work/out" 2>"$work/err"); then
  grep -q "$decoy" "$work/out" && fail "varn10-node printed the CDPATH directory: $(cat "$work/out")"
  [ "$(head -n 1 "$door/node7/DOOR.SYS" | od -An -c | tr -s ' ')" = " C O M 1 : \r \n" ] ||
    fail "with CDPATH set, the node's own DOOR.SYS was not written back"
  [ "$(od -An -c "$decoy/varnok/node7/DOOR.SYS")" = "$decoy_before" ] ||
    fail "with CDPATH set, varn10-node started the door in the CDPATH tree"
else
  fail "varn10-node 7 with CDPATH set did not exit 0: $(cat "$work/err")"
fi

# varnok-setup, installed, makes a door directory from the installed files and names the
# installed programs in the BBS's settings.
if (cd "$work" && run "$prefix/bin/varnok-setup" --bbs synchronet --nodes 2 \
  --drop-file /sbbs/node%N/DOOR32.SYS --bbs-name "Test BBS" --sysop "Sys Op" \
  "$work/setup-door" >"$work/out" 2>"$work/err"); then
  cmp -s "$prefix/share/varnok/VARN.ANS" "$work/setup-door/VARN.ANS" ||
    fail "varnok-setup did not copy the installed VARN.ANS"
  for file in VARN.USR VARN1.CFG VARN2.CFG; do
    [ -s "$work/setup-door/$file" ] || fail "varnok-setup made no $file"
  done
  grep -q "Command Line  *$prefix/bin/varn10 $work/setup-door/VARN%#.CFG NOTELNET CP437" \
    "$work/out" || fail "varnok-setup's settings do not name the installed varn10: $(cat "$work/out")"
  [ -s "$work/err" ] && fail "varnok-setup wrote to standard error: $(cat "$work/err")"
else
  fail "the installed varnok-setup failed: $(cat "$work/err")"
fi

# --- The manual pages --------------------------------------------------------------------
man6=$prefix/share/man/man6
for page in varn10.6 varnkill.6 varnwatch.6 varnok-setup.6 varnleague.6; do
  if ! groff -mandoc -ww -z "$man6/$page" >"$work/groff" 2>&1 || [ -s "$work/groff" ]; then
    fail "groff warns about $page:"
    cat "$work/groff"
  fi
done
if have mandoc; then
  # Run beside both pages, so their references to each other are checked; references to
  # other packages' pages depend on what this machine has installed, and so does the
  # freshness of its manual database.
  (cd "$man6" && mandoc -Tlint varn10.6 varnkill.6 varnwatch.6 varnok-setup.6 varnleague.6 2>&1 || true) |
    grep -v -e 'STYLE: referenced manual not found: Xr [^v]' -e 'outdated mandoc.db' \
      >"$work/lint" || true
  if [ -s "$work/lint" ]; then
    fail "mandoc -Tlint:"
    cat "$work/lint"
  fi
else
  note "mandoc is not installed: mandoc -Tlint skipped"
fi
# Each page is titled and signed Varnok, not BSD, and refers to the other four programs.
for program in $programs; do
  groff -mandoc -Tascii -P-cbou "$man6/$program.6" 2>/dev/null >"$work/page"
  head -n 1 "$work/page" | grep -q ' Varnok Games Manual ' ||
    fail "$program(6) is headed: $(head -n 1 "$work/page")"
  tail -n 1 "$work/page" | grep -q '^Varnok .* Varnok$' ||
    fail "$program(6) is signed: $(tail -n 1 "$work/page")"
  for other in $programs; do
    [ "$other" = "$program" ] && continue
    sed -n '/^SEE ALSO/,$p' "$work/page" | grep -q "\b$other(6)" ||
      fail "$program(6) does not refer to $other(6) under SEE ALSO"
  done
done
# The usage lines of --help are the synopsis of the manual page, word for word.
for program in $programs; do
  groff -mandoc -Tascii -P-cbou "$man6/$program.6" 2>/dev/null |
    sed -n '/^SYNOPSIS/,/^[A-Z]/{/^     /p}' | tr -s ' ' | sed 's/^ //' >"$work/synopsis"
  sed -n '1,/^$/p' "$work/$program--help" | sed '/^$/d; s/^Usage://' | tr -s ' ' |
    sed 's/^ //' >"$work/usage"
  same "$program --help against the synopsis of $program(6)" "$work/synopsis" "$work/usage"
done

# --- The Debian package ------------------------------------------------------------------
note "make deb"
deb=$work/pkg/varnok_${version}_${arch}.deb
cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack failed"
}
if [ ! -f "$deb" ]; then
  fail "no package $deb"
  exit 1
fi
cat >"$work/expected-deb" <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/varn10
-rwxr-xr-x root/root ./usr/bin/varnkill
-rwxr-xr-x root/root ./usr/bin/varnleague
-rwxr-xr-x root/root ./usr/bin/varnok-setup
-rwxr-xr-x root/root ./usr/bin/varnwatch
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/systemd/
drwxr-xr-x root/root ./usr/lib/systemd/user/
-rw-r--r-- root/root ./usr/lib/systemd/user/varnkill@.service
-rw-r--r-- root/root ./usr/lib/systemd/user/varnkill@.timer
-rw-r--r-- root/root ./usr/lib/systemd/user/varnleague-hub@.service
-rw-r--r-- root/root ./usr/lib/systemd/user/varnleague-hub@.timer
-rw-r--r-- root/root ./usr/lib/systemd/user/varnleague@.service
-rw-r--r-- root/root ./usr/lib/systemd/user/varnleague@.timer
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/varnok/
-rw-r--r-- root/root ./usr/share/doc/varnok/BENCHMARKS.md.gz
-rw-r--r-- root/root ./usr/share/doc/varnok/README.md.gz
-rw-r--r-- root/root ./usr/share/doc/varnok/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/varnok/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man6/
-rw-r--r-- root/root ./usr/share/man/man6/varn10.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/varnkill.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/varnleague.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/varnok-setup.6.gz
-rw-r--r-- root/root ./usr/share/man/man6/varnwatch.6.gz
drwxr-xr-x root/root ./usr/share/varnok/
-rw-r--r-- root/root ./usr/share/varnok/VARN.ANS
-rw-r--r-- root/root ./usr/share/varnok/VARN.CFG.example
-rw-r--r-- root/root ./usr/share/varnok/VARNLEAG.CFG.example
-rwxr-xr-x root/root ./usr/share/varnok/varn10-node
EOF
dpkg-deb --contents "$deb" | awk '{print $1, $2, $6}' | LC_ALL=C sort -k3 >"$work/actual-deb"
same "dpkg-deb --contents" "$work/expected-deb" "$work/actual-deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = varnok ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = net ] || fail "Section: $(field Section)"
# The description names every program and the line kinds.
description=$(field Description | tr '\n' ' ')
for word in varn10 varnok-setup varnwatch varnkill varnleague DOOR32.SYS "standard input and output"; do
  case "$description" in *"$word"*) ;; *) fail "the description does not name $word" ;; esac
done
for library in libc6 libncursesw6 libsodium23; do
  field Depends | grep -q "\\b$library\\b" || fail "Depends lacks $library: $(field Depends)"
done
changelog_version=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "packaging/debian/changelog is at $changelog_version, the project at $version"
# The maintainers are the copyright holders of LICENSE; the changelog names every program.
holders=$(sed -n 's/^Copyright (c) [0-9]* //p' "$source/LICENSE")
case "$(field Maintainer)" in "$holders <"*">") ;; *) fail "Maintainer: $(field Maintainer), not $holders" ;; esac
for program in varn10 varnkill varnwatch varnok-setup varnleague; do
  grep -q "\b$program\b" "$source/packaging/debian/changelog" ||
    fail "packaging/debian/changelog does not name $program"
done

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
grep -qx 'ExecStart=/usr/bin/varnkill' "$unpacked/usr/lib/systemd/user/varnkill@.service" ||
  fail "the packaged service does not start /usr/bin/varnkill"
grep -q '"/usr/bin/varn10"' "$unpacked/usr/share/varnok/varn10-node" ||
  fail "the packaged start script does not start /usr/bin/varn10"
grep -qx 'ExecStart=/usr/bin/varnleague hub' "$unpacked/usr/lib/systemd/user/varnleague-hub@.service" ||
  fail "the packaged hub service does not start /usr/bin/varnleague"
for page in varn10 varnkill varnwatch varnok-setup varnleague; do
  gzip -dc "$unpacked/usr/share/man/man6/$page.6.gz" | cmp -s - "$source/packaging/$page.6" ||
    fail "the packaged $page.6.gz is not the manual page"
done
run "$unpacked/usr/bin/varn10" --version >/dev/null || fail "the packaged varn10 does not run"

# The copyright file is machine-readable (DEP-5) and gives the Expat licence, whose text
# is the LICENSE at the top of the source.
copyright=$unpacked/usr/share/doc/varnok/copyright
head -n 1 "$copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file gives no Expat licence"
sed -n '/^License: Expat$/,$p' "$copyright" | sed -n '/^ /p' | sed 's/^ //; s/^\.$//' \
  >"$work/expat"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" >"$work/license"
same "the copyright file's licence text against LICENSE" "$work/license" "$work/expat"

# The programs are built for the package's machine, and for armhf with the hard-float
# calling convention that armhf means.
case $arch in
amd64) machine='x86-64' ;;
arm64) machine='ARM aarch64' ;;
armhf) machine='ARM, EABI5' ;;
*) machine='' ;;
esac
for program in $programs; do
  binary=$unpacked/usr/bin/$program
  if [ -n "$machine" ] && ! file -b "$binary" | grep -q "$machine"; then
    fail "the packaged $program is not for $arch: $(file -b "$binary")"
  fi
  if [ "$arch" = armhf ] && ! readelf -A "$binary" | grep -q 'Tag_ABI_VFP_args: VFP registers'; then
    fail "the packaged $program does not pass floating-point values in VFP registers"
  fi
done

# Debian's hardening flags in every program. Control-flow protection cannot show in a
# program's notes: Debian 12's C start-up files carry no CET note, so the linker leaves
# it out; on x86-64 the protection shows as ENDBR64 landing pads in our own code
# instead. Stack-clash probes show only in functions with large frames, which
# hardening-check may not find (it then says "unknown", which is no failure).
if have hardening-check; then
  for program in $programs; do
    if ! hardening-check --nocfprotection "$unpacked/usr/bin/$program" >"$work/hardening" 2>&1; then
      fail "hardening-check $program:"
      cat "$work/hardening"
    fi
    if [ "$arch" = amd64 ] &&
      [ "$(objdump -d "$unpacked/usr/bin/$program" | grep -c endbr64)" -eq 0 ]; then
      fail "$program has no control-flow protection (no endbr64)"
    fi
  done
else
  note "hardening-check is not installed (devscripts): skipped"
fi

if have lintian; then
  # Lintian warns when it runs as root, as CI does; that line is no finding.
  if ! lintian --fail-on error --display-info "$deb" >"$work/lintian" 2>"$work/lintian-err"; then
    fail "lintian reports errors:"
    cat "$work/lintian" "$work/lintian-err"
  elif [ -s "$work/lintian" ]; then
    note "lintian (no errors):"
    cat "$work/lintian"
  fi
else
  note "lintian is not installed: skipped"
fi

# Installed into an empty dpkg root and purged again: every file in place, none left.
if [ "$(id -u)" -eq 0 ]; then
  droot=$work/dpkg-root
  mkdir -p "$droot/var/lib/dpkg/info" "$droot/var/lib/dpkg/updates" "$droot/var/lib/dpkg/triggers"
  touch "$droot/var/lib/dpkg/status"
  # A package of another architecture goes into a root that has it as a foreign one.
  if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    dpkg --root="$droot" --add-architecture "$arch"
  fi
  # The empty root has no libc6 and no ncurses: the dependencies are not the point here.
  if dpkg --root="$droot" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1; then
    (cd "$droot" && find . -mindepth 1 -path ./var -prune -o -printf '%m %y %P\n' |
      LC_ALL=C sort -k3) >"$work/actual-dpkg"
    (cd "$unpacked" && find . -mindepth 1 -printf '%m %y %P\n' | LC_ALL=C sort -k3) \
      >"$work/expected-dpkg"
    same "the files dpkg installed" "$work/expected-dpkg" "$work/actual-dpkg"
    # The package's varnok-setup finds the package's shared files beside its programs.
    if run "$droot/usr/bin/varnok-setup" --bbs enigma --nodes 1 \
      --drop-file /opt/enigma-bbs/drop/node%N/door32.sys --bbs-name "Test BBS" \
      --sysop "Sys Op" "$work/deb-door" >"$work/out" 2>"$work/err"; then
      cmp -s "$droot/usr/share/varnok/VARN.ANS" "$work/deb-door/VARN.ANS" ||
        fail "the package's varnok-setup did not copy its VARN.ANS"
      grep -qx "      cmd: $droot/usr/bin/varn10" "$work/out" ||
        fail "the package's varnok-setup does not name its varn10: $(cat "$work/out")"
    else
      fail "the package's varnok-setup failed: $(cat "$work/err")"
    fi
    dpkg --root="$droot" --purge varnok >>"$work/dpkg.log" 2>&1 || fail "dpkg --purge failed"
    left=$(cd "$droot" && find . -mindepth 1 -path ./var -prune -o -print)
    [ -z "$left" ] || fail "files left after dpkg --purge: $left"
  else
    cat "$work/dpkg.log"
    fail "dpkg -i into a temporary root failed"
  fi
else
  note "not root: the install into a temporary dpkg root is skipped"
fi

# --- The systemd units -------------------------------------------------------------------
if have systemd-analyze; then
  # The packaged units for the door in /srv/bbs/doors/varnok, as systemd-escape names it;
  # ExecStart points at the unpacked program, since systemd checks that it exists.
  units=$work/units
  mkdir "$units"
  for unit in varnkill@ varnleague@ varnleague-hub@; do
    sed "s|^ExecStart=\(-\?\)/usr/bin/|ExecStart=\1$unpacked/usr/bin/|" \
      "$unpacked/usr/lib/systemd/user/$unit.service" >"$units/$unit.service"
    cp "$unpacked/usr/lib/systemd/user/$unit.timer" "$units/"
  done
  instance=$(systemd-escape --path /srv/bbs/doors/varnok)
  [ "$instance" = srv-bbs-doors-varnok ] || fail "systemd-escape --path gave $instance"
  mkdir -m 700 "$work/runtime"
  if ! (cd "$units" && XDG_RUNTIME_DIR=$work/runtime MANPATH=$unpacked/usr/share/man \
    systemd-analyze --user verify "./varnkill@$instance.service" "./varnkill@$instance.timer" \
      "./varnleague@$instance.service" "./varnleague@$instance.timer" \
      "./varnleague-hub@$instance.service" "./varnleague-hub@$instance.timer") \
    >"$work/verify" 2>&1 || [ -s "$work/verify" ]; then
    fail "systemd-analyze verify:"
    cat "$work/verify"
  fi
else
  note "systemd-analyze is not installed: the units are not verified"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures packaging check(s) failed"
  exit 1
fi
echo "packaging: all checks passed"
