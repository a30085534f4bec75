#!/usr/bin/env bash
# Checks that no include runs back up the layers and that every source file includes what it
# uses, builds everything with warnings as errors and runs the whole test suite, then again with
# address and undefined sanitizers.
# Exits non-zero when anything fails (and when no test was found).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
jobs=${QLM_JOBS:-$(nproc)} # QLM_JOBS=N to share the machine
bash tools/include_order.sh
QLM_JOBS=$jobs bash tools/include_check.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQLM_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure --no-tests=error -j "$jobs")
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQLM_SANITIZE=ON -DBUILD_TESTING=ON \
  -DQLM_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --no-tests=error -j "$jobs")
