#!/usr/bin/env bash
# Builds the programs, makes the demo host when it is not there yet, and starts qlmfe in it
# with the arguments given (an area path). QLM_PROGRAM=qlmue starts the user editor instead,
# QLM_PROGRAM=qlmtool the batch companion (then the arguments are its command).
#   QLM_DEMO=DIR   where the demo lives (default: demo/ in the tree)
set -euo pipefail
demo=${QLM_DEMO:-}
if [ -n "$demo" ] && [ "${demo#/}" = "$demo" ]; then demo=$PWD/$demo; fi
cd "$(dirname "$0")/.."
program=${QLM_PROGRAM:-qlmfe}
case "$program" in
  qlmfe) binary=fileeditor/qlmfe ;;
  qlmue) binary=usereditor/qlmue ;;
  qlmtool) binary=qlmtool/qlmtool ;;
  *) echo "run-demo.sh: QLM_PROGRAM must be qlmfe, qlmue or qlmtool (not $program)" >&2; exit 2 ;;
esac
bash tools/setup.sh demo

# Only the programs and the demo makers; a build tree made here leaves the tests out, one
# made by tools/test.sh keeps them.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
fi
cmake --build build -j "$(nproc)" --target qlmfe qlmue qlmtool qlm_demo_areas qlm_demo_users
build=$PWD/build

demo=${demo:-$PWD/demo}
home=$demo/c/QLM
if [ ! -e "$demo" ]; then
  # Made beside its place and moved there whole, so an interrupted run leaves no half demo.
  mkdir -p "$(dirname "$demo")"
  scratch=$(mktemp -d "$demo.partial.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  echo "run-demo.sh: making the demo host in $demo"
  QLM_BUILD=$build bash tools/make-demo.sh "$scratch"
  mv -T "$scratch" "$demo"
  trap - EXIT
elif [ ! -d "$home" ]; then
  echo "run-demo.sh: $demo is no demo host (no c/QLM in it); remove it to make a new one" >&2
  exit 1
fi
cd "$home"
export QLM_DRIVES="C=$demo/c,D=$demo/d"
exec "$build/$binary" "$@"
