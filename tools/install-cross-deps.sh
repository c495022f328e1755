#!/usr/bin/env bash
# Installs what the cross build for one Debian architecture needs:
#   tools/install-cross-deps.sh ARCH        (arm64 or armhf)
# dpkg learns the architecture first (dpkg --add-architecture, then apt-get update); then
# the packages of tools/debian-packages-cross.txt that are missing are installed. As root,
# or through sudo; otherwise the commands to run are printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
arch=${1:-}
case "$arch" in
arm64 | armhf) ;;
*)
  echo "install-cross-deps: no cross build for '$arch' (ARCH=arm64 or ARCH=armhf)" >&2
  exit 2
  ;;
esac
steps=()
if [ "$(dpkg --print-architecture)" != "$arch" ] &&
  ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  steps+=("dpkg --add-architecture $arch")
fi
missing=()
while read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  pkg=${line//@ARCH@/$arch}
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done <"$here/debian-packages-cross.txt"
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
  echo "Missing packages for the $arch cross build. Run as root:" >&2
  printf '  %s\n' "${steps[@]}" >&2
  exit 1
fi
for step in "${steps[@]}"; do
  # Each step is a plain command line without quoting: its words split on blanks.
  # shellcheck disable=SC2086
  "${as_root[@]}" $step
done
