#!/usr/bin/env bash
# Fails on a source file that uses a standard name without including its header, even where
# another header happens to bring it in today (GCC's headers include much of each other, so
# such a file builds here and breaks on the next compiler). Every .cpp and .h of the tree is
# compiled on its own, syntax only, against libc++ with its transitive includes removed.
#
#   bash tools/include_check.sh              check the tree (QLM_JOBS=N jobs, default nproc)
#   bash tools/include_check.sh --compiler   print the clang++ it would use, or fail
#
# GoogleTest, ncurses and nlohmann-json come from the system include paths: they are not
# checked, only compiled with the file that includes them.
set -euo pipefail
cd "$(dirname "$0")/.."

# The newest clang 15 or later with its libc++ headers (the transitive-include switch came in
# libc++ 15); Debian installs each version below /usr/lib/llvm-N.
compiler=""
best=0
for dir in /usr/lib/llvm-*; do
  n=${dir##*/llvm-}
  [[ $n =~ ^[0-9]+$ ]] || continue
  if [ "$n" -ge 15 ] && [ "$n" -gt "$best" ] && [ -x "$dir/bin/clang++" ] &&
     [ -e "$dir/include/c++/v1/vector" ]; then
    compiler=$dir/bin/clang++
    best=$n
  fi
done
if [ -z "$compiler" ]; then
  echo "include_check.sh: no clang with libc++ 15 or later; run bash tools/setup.sh test" >&2
  exit 1
fi
if [ "${1:-}" = --compiler ]; then
  echo "$compiler"
  exit 0
fi

# The string macros the build files define for some targets or sources (QLM_VERSION="...", or
# "NAME=\"...\"" in a property), each given a placeholder so that every file compiles without
# its target.
defines=$(find . \( -path './build*' -o -path ./.git \) -prune -o \
            \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
          xargs -0 grep -ohE '\b[A-Z][A-Z0-9_]*=\\?"' | sed 's/=\\\?"$//' | sort -u |
          sed 's/.*/-D&="include-check"/' | tr '\n' ' ')

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export compiler defines out
find . \( -path './build*' -o -path './demo*' -o -path ./.git \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort >"$out/files"
# shellcheck disable=SC2016 # expanded by the inner shell
xargs -P "${QLM_JOBS:-$(nproc)}" -n 1 sh -c '
  log=$out/$(echo "$1" | tr / %)
  # shellcheck disable=SC2086 # one flag a word
  "$compiler" -std=c++20 -stdlib=libc++ -D_LIBCPP_REMOVE_TRANSITIVE_INCLUDES -fsyntax-only -w \
    -fno-caret-diagnostics -I. $defines -x c++ "$1" >"$log" 2>&1 || mv "$log" "$log.failed"
' sh <"$out/files"

failed=$(find "$out" -name '*.failed' | wc -l)
checked=$(wc -l <"$out/files")
if [ "$failed" -gt 0 ]; then
  # Each error names the file, its line and the name; a note names the header where clang knows it.
  cat "$out"/*.failed | grep -E ': (error|fatal error):|: note: .*(header|include)' >&2 || true
  echo "include_check.sh: $failed of $checked files do not compile on their own with libc++:" \
    "include the standard header of each name above" >&2
  exit 1
fi
echo "include_check.sh: $checked files include what they use ($(basename "$compiler") $best, libc++)"
