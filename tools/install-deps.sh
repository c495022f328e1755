#!/usr/bin/env bash
# Installs the Debian packages of the lists named that are missing:
#   tools/install-deps.sh build        what building needs (tools/debian-packages-build.txt)
#   tools/install-deps.sh build test   and what the tests need (debian-packages-test.txt)
# Without a list name, both.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(build test)
missing=()
for list in "${lists[@]}"; do
  file=$here/debian-packages-$list.txt
  if [ ! -f "$file" ]; then
    echo "install-deps.sh: no package list $file" >&2
    exit 1
  fi
  while read -r pkg; do
    case "$pkg" in '' | '#'*) continue ;; esac
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done <"$file"
done
[ ${#missing[@]} -eq 0 ] && exit 0
line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive $line
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive $line
else
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
