#!/usr/bin/env bash
# Installs the Debian packages of the lists named that are missing:
#   tools/install-deps.sh build        what building needs (tools/debian-packages-build.txt)
#   tools/install-deps.sh build test   and what the tests need (debian-packages-test.txt)
#   tools/install-deps.sh --arch armhf build test cross
#                                      and what the cross build for a Raspberry Pi's Debian
#                                      needs (debian-packages-cross.txt, @ARCH@ the
#                                      architecture, arm64 or armhf); dpkg learns the
#                                      architecture first.
# Without a list name, build and test. As root, or through sudo; otherwise the commands to
# run are printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=
if [ "${1:-}" = --arch ]; then
  arch=${2:-}
  shift 2 || true
  case "$arch" in
  arm64 | armhf) ;;
  *)
    echo "install-deps.sh: no cross build for '$arch' (arm64 or armhf)" >&2
    exit 2
    ;;
  esac
fi
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(build test)
steps=()
missing=()
for list in "${lists[@]}"; do
  file=$here/debian-packages-$list.txt
  if [ ! -f "$file" ]; then
    echo "install-deps.sh: no package list $file" >&2
    exit 1
  fi
  if [ "$list" = cross ] && [ -z "$arch" ]; then
    echo "install-deps.sh: the cross list needs --arch arm64 or --arch armhf" >&2
    exit 2
  fi
  while read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    pkg=${line//@ARCH@/$arch}
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done <"$file"
done
if [ -n "$arch" ] && [ "$(dpkg --print-architecture)" != "$arch" ] &&
  ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  steps+=("dpkg --add-architecture $arch")
fi
[ ${#missing[@]} -eq 0 ] && [ ${#steps[@]} -eq 0 ] && exit 0
# Other users of the machine may hold dpkg's lock for a while.
apt=(apt-get -o DPkg::Lock::Timeout=600)
steps+=("${apt[*]} update -qq")
[ ${#missing[@]} -eq 0 ] ||
  steps+=("env DEBIAN_FRONTEND=noninteractive ${apt[*]} install -y --no-install-recommends ${missing[*]}")
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "Missing packages. Run as root:" >&2
  printf '  %s\n' "${steps[@]}" >&2
  exit 1
fi
for step in "${steps[@]}"; do
  # Each step is a plain command line without quoting: its words split on blanks.
  # shellcheck disable=SC2086
  "${as_root[@]}" $step
done
