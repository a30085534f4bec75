#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a fixed time, all at
# once, one worker each, at low priority. Not part of tools/test.sh.
#
#   bash tools/fuzz.sh [SECONDS] [TARGET...]     (default 600 seconds, every target)
#
# Each target starts from its seeds under tests/ and keeps what it finds in build-fuzz/corpus/;
# a crash or a broken invariant leaves its input in build-fuzz/artifacts/TARGET/ and makes the
# script exit non-zero. The log of each run is build-fuzz/logs/TARGET.log. The archive targets
# hold the decoders against a reference decoder (tests/arc/decoder_check.h): any
# difference is a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true

# clang and its runtime (libFuzzer and the sanitizers), by whatever names this release gives
# them: the versionless package where there is one, else the runtime of clang's own version.
install() {
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q </dev/null
  $sudo apt-get install -y -q --no-install-recommends "$@" </dev/null
}
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
bash tools/setup.sh test
installed clang || install clang
major=$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
runtime=""
for candidate in libclang-rt-dev "libclang-rt-${major}-dev"; do
  if apt-cache show "$candidate" >/dev/null 2>&1; then
    runtime=$candidate
    break
  fi
done
[ -n "$runtime" ] || { echo "fuzz.sh: no clang runtime package for clang $major" >&2; exit 1; }
installed "$runtime" || install "$runtime"

# Absolute paths: the targets work in scratch directories of their own.
root=$(pwd)
build=$root/build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQLM_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(arc_fuzz arc_extract_fuzz qlmtool_arc_fuzz qlmtool_records_fuzz qlmtool_import_fuzz)
[ $# -gt 0 ] || targets+=(foreign_text_fuzz)
cmake --build "$build" -j 6 --target "${targets[@]}"

# The seeds of a target: what it starts from, and the inputs of faults found before (findings/,
# replayed by the unit tests).
seeds_of() {
  local arc=$root/tests/arc/fuzz menu=$root/tests/fileeditor/arc/fuzz tool=$root/tests/qlmtool/fuzz
  case $1 in
    arc_fuzz) echo "$arc/seeds $arc/findings" ;;
    arc_extract_fuzz) echo "$menu/extract_seeds" ;;
    qlmtool_arc_fuzz) echo "$tool/arc_seeds $arc/seeds" ;;
    qlmtool_records_fuzz) echo "$tool/records_seeds" ;;
    qlmtool_import_fuzz) echo "$tool/import_seeds" ;;
    foreign_text_fuzz) echo "$arc/foreign_seeds $arc/foreign_findings" ;;
  esac
}
# The names the extraction targets' directories already hold, as a dictionary.
options_of() {
  case $1 in
    arc_extract_fuzz | qlmtool_arc_fuzz) echo "-dict=$root/tests/fileeditor/arc/fuzz/names.dict" ;;
    # The reader's few megabytes, a few times over, above the process's own 70 MB; the largest
    # window a maker's strongest setting declares (xz -9 and 7z -mx9: 64 MiB, reserved, touched
    # only as far as decoded) stays below the limit of one allocation.
    foreign_text_fuzz) echo "-dict=$root/tests/arc/fuzz/foreign.dict" \
      "-rss_limit_mb=160 -malloc_limit_mb=160" ;;
  esac
}
binary_of() { find "$build" -type f -name "$1" -perm -u+x | head -1; }
existing() { for d in "$@"; do if [ -d "$d" ]; then echo "$d"; fi; done; }

mkdir -p "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  # One process, one worker; a single input taking 30 s counts as a hang.
  (
    start=$SECONDS
    rc=0
    # shellcheck disable=SC2046
    nice -n 10 "$(binary_of "$t")" -max_total_time="$seconds" -timeout=30 \
      -artifact_prefix="$build/artifacts/$t/" -print_final_stats=1 $(options_of "$t") \
      "$build/corpus/$t" $(existing $(seeds_of "$t")) >"$build/logs/$t.log" 2>&1 || rc=$?
    echo $((SECONDS - start)) >"$build/logs/$t.seconds"
    exit $rc
  ) &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
  echo "$t: $result, ${runs:-?} inputs in $(cat "$build/logs/$t.seconds") s," \
    "corpus $(ls "$build/corpus/$t" | wc -l)," \
    "artifacts $(ls "$build/artifacts/$t" | wc -l) (log $build/logs/$t.log)"
done
exit $status
