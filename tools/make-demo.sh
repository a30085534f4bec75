#!/usr/bin/env bash
# Makes a demo host directory: DIR/bbs is drive C: (the host's home), DIR/cdrom drive D:.
set -euo pipefail
dir=${1:?usage: make-demo.sh DIR}
mkdir -p "$dir/bbs" "$dir/cdrom"
