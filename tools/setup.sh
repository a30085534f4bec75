#!/usr/bin/env bash
# Installs the Debian packages one of the two commands needs, only those that are missing:
#   setup.sh demo   build qlmfe, qlmue and qlmtool and make the demo (tools/run-demo.sh)
#   setup.sh test   that, and what the test suite needs (tools/test.sh)
# Package names carry no version, so that the next Debian release has them too; the one
# exception is picked at run time (clang with libc++ for tools/include_check.sh).
set -euo pipefail
# libarchive reads the descriptions of archives other than ARC (the build needs its headers,
# libarchive-dev, which brings the library the programs load); zip makes the demo's ZIP.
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
test=("${demo[@]}" libgtest-dev googletest tmux nomarch procps libvterm-dev time "${seven[@]}")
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

# The include check wants clang with libc++ 15 or later: the versionless packages where they
# are that recent (Debian 13), else the newest versioned clang and libc++ the release has
# (Debian 12's versionless ones are 14).
candidate() { [[ $(apt-cache policy "$1" 2>/dev/null) =~ Candidate:\ [0-9] ]]; }
libcxx_packages() {
  local v n
  v=$(apt-cache policy libc++-dev 2>/dev/null |
    sed -n 's/^ *Candidate: \([0-9]*:\)\{0,1\}\([0-9]*\).*/\2/p')
  if [ "${v:-0}" -ge 15 ]; then
    echo clang libc++-dev libc++abi-dev
    return
  fi
  for n in $(apt-cache pkgnames libc++- 2>/dev/null | sed -n 's/^libc++-\([0-9]*\)-dev$/\1/p' |
             sort -rn); do
    if [ "$n" -ge 15 ] && candidate "clang-$n" && candidate "libc++abi-$n-dev"; then
      echo "clang-$n" "libc++-$n-dev" "libc++abi-$n-dev"
      return
    fi
  done
}
libcxx=""
if [ "$1" = test ] && ! bash "$(dirname "$0")/include_check.sh" --compiler >/dev/null 2>&1; then
  libcxx=$(libcxx_packages)
  [ -n "$libcxx" ] || libcxx="clang and libc++ (15 or later)" # named after the update
fi
[ ${#need[@]} -eq 0 ] && [ -z "$libcxx" ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup.sh: missing packages; run as root: apt-get install ${need[*]} $libcxx" >&2
    exit 1
  fi
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q </dev/null
if [ -n "$libcxx" ]; then
  libcxx=$(libcxx_packages)
  if [ -z "$libcxx" ]; then
    echo "setup.sh: this release has no clang with libc++ 15 or later (the include check)" >&2
    exit 1
  fi
  read -r -a picked <<<"$libcxx"
  need+=("${picked[@]}")
fi
echo "setup.sh: installing ${need[*]}"
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" </dev/null
