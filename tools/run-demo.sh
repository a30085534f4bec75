#!/usr/bin/env bash
# Builds qlmfe, makes the demo host directory when it is not there, and starts qlmfe in it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
demo=${QLM_DEMO:-$PWD/demo}
if [ ! -d "$demo/c/QLM" ]; then
  bash tools/make-demo.sh "$demo"
fi
cd "$demo/c/QLM"
export QLM_DRIVES="C=$demo/c,D=$demo/d"
exec "$OLDPWD/build/fileeditor/qlmfe" "$@"
