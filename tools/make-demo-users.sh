#!/usr/bin/env bash
# The user file of the demo host: DIR/c/QLM/USERLIST.QLM (C:\QLM) with 64 callers (deleted and new users,
# shared phone numbers and passwords, names in upper and lower case).
set -euo pipefail
dir=${1:?usage: make-demo-users.sh DIR}
build=${QLM_BUILD:?QLM_BUILD must point at the build tree}
writer=$build/tools/qlm_demo_users
if [ ! -x "$writer" ]; then
  cmake --build "$build" --target qlm_demo_users >/dev/null
fi
mkdir -p "$dir/c/QLM"
"$writer" "$dir/c/QLM/USERLIST.QLM"
