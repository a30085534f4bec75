#!/usr/bin/env bash
# Makes a demo host directory laid out as a real host: DIR/c is drive C:, the host's home is
# C:\QLM (DIR/c/QLM) with the file areas below it in C:\QLM\FILES, and DIR/d is the CD-ROM D:.
# Each make-demo-*.sh beside this script adds its part.
set -euo pipefail
dir=${1:?usage: make-demo.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
# The parts run programs built into the build tree.
export QLM_BUILD=${QLM_BUILD:-$here/../build}
mkdir -p "$dir/c/QLM" "$dir/d"
for part in "$here"/make-demo-*.sh; do
  [ -e "$part" ] && bash "$part" "$dir"
done
exit 0
