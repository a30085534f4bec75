#!/usr/bin/env bash
# Makes a demo host directory: DIR/bbs is drive C: (the host's home), DIR/cdrom drive D:.
# Each make-demo-*.sh beside this script adds its part.
set -euo pipefail
dir=${1:?usage: make-demo.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
# The parts run programs built into the build tree.
export QLM_BUILD=${QLM_BUILD:-$here/../build}
mkdir -p "$dir/bbs" "$dir/cdrom"
for part in "$here"/make-demo-*.sh; do
  [ -e "$part" ] && bash "$part" "$dir"
done
exit 0
