#!/usr/bin/env bash
# Installs the Debian packages one of the two commands needs, only those that are missing:
#   setup.sh demo   build qlmfe, qlmue and qlmtool and make the demo (tools/run-demo.sh)
#   setup.sh test   that, and what the test suite needs (tools/test.sh)
# Package names carry no version, so that the next Debian release has them too.
set -euo pipefail
# libarchive reads the descriptions of archives other than ARC; zip makes the demo's ZIP.
demo=(g++ cmake make libncurses-dev nlohmann-json3-dev libarchive-dev arc zip)
# 7z, for the archive tests, by whatever names this release gives it: p7zip-full (7z) and
# 7zip (7zz) on Debian 12, 7zip (7z) on Debian 13, where p7zip-full only leads to it. Both
# where the package lists know them; 7zip when they know neither yet (no lists before the
# first apt-get update).
seven=()
for candidate in p7zip-full 7zip; do
  if apt-cache show "$candidate" >/dev/null 2>&1; then seven+=("$candidate"); fi
done
[ ${#seven[@]} -gt 0 ] || seven=(7zip)
test=("${demo[@]}" libgtest-dev googletest tmux nomarch procps libvterm-dev "${seven[@]}")
case "${1:-}" in
  demo) want=("${demo[@]}") ;;
  test) want=("${test[@]}") ;;
  *) echo "usage: setup.sh demo|test" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null; then
  echo "setup.sh: not a Debian system; install these (or their equivalents): ${want[*]}" >&2
  exit 1
fi
need=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup.sh: missing packages; run as root: apt-get install ${need[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "setup.sh: installing ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q </dev/null
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" </dev/null
