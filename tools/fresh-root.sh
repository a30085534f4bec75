#!/usr/bin/env bash
# Tries the README on fresh minimal Debian roots, as a new user would, and says which step
# failed (exit 1 then):
#   fresh-root.sh 12|13
# A root of Debian 12 (bookworm) or 13 (trixie) is made by mmdebstrap from this machine's own
# package mirror. A clean clone of the committed HEAD of this checkout goes into it (uncommitted
# files stay out), and there, as root with no standard input, run the demo command (in tmux:
# its first screen must show the area list, F10 must end it with exit 0) and the test command.
# Then the Debian package is built in that root and installed into a second fresh root, where
# the programs, pages, completion and examples must be there and gone again after a purge.
#   QLM_JOBS=N          the processors the roots may use (default 6)
#   QLM_WORK=DIR        where the roots and logs are made (default: a new folder below
#                       TMPDIR or /var/tmp); the roots are removed at the end
#   QLM_KEEP_ROOTS=1    keeps the roots for a look inside
# Runs as root (mmdebstrap, mount, chroot); needs no CI.
set -euo pipefail

case "${1:-}" in
  12) release=12 suite=bookworm ;;
  13) release=13 suite=trixie ;;
  *) echo "usage: fresh-root.sh 12|13" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root.sh: must run as root (mmdebstrap, mount and chroot)" >&2
  exit 2
fi
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
head=$(git -C "$repo" rev-parse HEAD)
jobs=${QLM_JOBS:-6}
work=${QLM_WORK:-$(mktemp -d "${TMPDIR:-/var/tmp}/qlm-fresh-root-$release.XXXXXX")}
mkdir -p "$work/logs"
say() { echo "fresh-root.sh: [Debian $release] $*"; }

# --- The package mirror: the one this machine's own sources name, with its security archive.
sources=/etc/apt/sources.list.d/debian.sources
mirror='' security=''
if [ -f "$sources" ]; then
  # deb822 stanzas: the URIs of the stanza whose suites hold "-security" are the security
  # archive, the first other one is the mirror.
  read -r mirror security < <(awk '
    /^URIs:/ { uri = $2 }
    /^Suites:/ { sec = ($0 ~ /-security/) }
    /^[[:space:]]*$/ { if (uri != "") { if (sec) s = s ? s : uri; else m = m ? m : uri }; uri = "" }
    END { if (uri != "") { if (sec) s = s ? s : uri; else m = m ? m : uri }; print m, s }
  ' "$sources")
elif [ -f /etc/apt/sources.list ]; then
  mirror=$(awk '$1 == "deb" && $3 !~ /-security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  security=$(awk '$1 == "deb" && $3 ~ /-security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' /etc/apt/sources.list)
fi
if [ -z "$mirror" ]; then
  echo "fresh-root.sh: no Debian mirror found in $sources or /etc/apt/sources.list" >&2
  exit 1
fi
lists=("deb $mirror $suite main" "deb $mirror $suite-updates main")
[ -n "$security" ] && lists+=("deb $security $suite-security main")

# --- The roots and what is mounted in them, undone on every exit.
build=$work/build-root
installed=$work/install-root
roots=("$build" "$installed")
cleanup() {
  local code=$? root m pid left=0
  trap - EXIT INT TERM
  set +e
  for root in "${roots[@]}"; do
    [ -d "$root" ] || continue
    # What this script started in the root (the tmux server of the demo) ends first, or the
    # mounts stay busy.
    for pid in /proc/[0-9]*; do
      [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && kill "${pid#/proc/}" 2>/dev/null
    done
    for m in tmp dev/pts proc; do
      if mountpoint -q "$root/$m"; then
        umount "$root/$m" 2>/dev/null || { sleep 1; umount "$root/$m"; } ||
          { echo "fresh-root.sh: cannot unmount $root/$m" >&2; left=1; }
      fi
    done
    if [ "${QLM_KEEP_ROOTS:-}" != 1 ] && [ "$left" -eq 0 ]; then
      rm -rf --one-file-system "$root"
    fi
  done
  [ "${QLM_KEEP_ROOTS:-}" = 1 ] && echo "fresh-root.sh: the roots are kept in $work"
  exit "$code"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A fresh minimal root (minbase: essential packages and apt), with /proc, its own pseudo-
# terminals (tmux) and a tmpfs /tmp mounted. Extra packages are the harness's own.
make_root() { # DIR [PACKAGE...]
  local root=$1 include=()
  shift
  [ $# -gt 0 ] && include=("--include=$(IFS=,; echo "$*")")
  mmdebstrap --mode=root --variant=minbase --skip=cleanup/apt/lists "${include[@]}" \
    "$suite" "$root" "${lists[@]}"
  mount -t proc proc "$root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,gid=5 devpts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
}

# A command in a root, as root, with no standard input and a plain environment, on $jobs
# processors (nproc, and so every -j "$(nproc)", sees only those).
cpus=()
[ "$(nproc)" -gt "$jobs" ] && cpus=(taskset -c "0-$((jobs - 1))")
in_root() { # DIR COMMAND...
  local root=$1
  shift
  "${cpus[@]}" chroot "$root" /usr/bin/env -i HOME=/root \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive "$@" </dev/null
}

# The compiler's warnings and errors in the last step's log, each once.
diagnostics() {
  grep -E '^[^ ]+:[0-9]+:([0-9]+:)? (warning|error):' "$log" | sed 's|^/src/||' | sort -u |
    sed 's/^/  compiler: /' || true
}

# Runs one step with its output in its own log; a failure names the step, shows the log's end
# and ends the run.
steps=0 log=
step() { # NAME FUNCTION [ARG...]
  local name=$1 code
  shift
  steps=$((steps + 1))
  log=$work/logs/step-$steps.log
  say "$name"
  local start=$SECONDS
  set +e
  (set -e; "$@") >"$log" 2>&1
  code=$?
  set -e
  [ "$code" -eq 0 ] && say "  passed in $((SECONDS - start)) s"
  if [ "$code" -ne 0 ]; then
    tail -n 40 "$log" | sed 's/^/  | /'
    diagnostics
    say "FAILED: $name (exit $code; the whole output is in $log)"
    exit 1
  fi
}

# --- The steps.
new_build_root() {
  make_root "$build" tmux
  git clone -q --no-checkout --no-hardlinks "$repo" "$build/src"
  git -C "$build/src" fetch -q origin "$head"
  git -C "$build/src" checkout -q --detach "$head"
  in_root "$build" sh -c 'cat /etc/debian_version'
}

# bash tools/run-demo.sh in tmux (80 x 25, no status line): waits for the area list, leaves
# with F10 and takes the exit code the shell wrote.
demo() {
  local screen='' i
  echo 'set -g status off' >"$build/tmp/tmux.conf"
  in_root "$build" tmux -u -f /tmp/tmux.conf new-session -d -s demo -x 80 -y 25 \
    'cd /src && bash tools/run-demo.sh; echo $? >/tmp/demo.status'
  # The first run installs packages and builds the programs.
  for ((i = 0; i < 1800; i++)); do
    [ -e "$build/tmp/demo.status" ] && break
    screen=$(in_root "$build" tmux capture-pane -p -t demo 2>/dev/null || true)
    [[ $screen == *"[ File Areas ]"* ]] && break
    sleep 1
  done
  if [[ $screen != *"[ File Areas ]"* ]]; then
    in_root "$build" tmux capture-pane -p -S - -t demo || true
    echo "the area list never showed (exit code: $(cat "$build/tmp/demo.status" 2>/dev/null))"
    return 1
  fi
  in_root "$build" tmux send-keys -t demo F10
  for ((i = 0; i < 300; i++)); do
    [ -s "$build/tmp/demo.status" ] && break
    sleep 0.1
  done
  local status
  status=$(cat "$build/tmp/demo.status" 2>/dev/null || echo "none: still running")
  echo "$screen"
  echo "run-demo.sh ended with exit code $status"
  [ "$status" = 0 ]
}

tests() {
  in_root "$build" bash -c 'cd /src && bash tools/test.sh'
}

package() {
  # CPack's Debian generator needs dpkg-shlibdeps (dpkg-dev) and file.
  in_root "$build" apt-get install -y -q --no-install-recommends dpkg-dev file
  in_root "$build" sh -c 'cd /src &&
    cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build build-deb -j "$(nproc)" && cd build-deb && cpack -G DEB'
  local debs=("$build"/src/build-deb/qlm*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "no single qlm*.deb: ${debs[*]}"
    return 1
  fi
  cp "${debs[0]}" "$work/"
  dpkg-deb -I "${debs[0]}"
  dpkg-deb -c "${debs[0]}"
}

new_install_root() {
  make_root "$installed"
  cp "$work"/qlm*.deb "$installed/root/"
}

install_package() {
  in_root "$installed" sh -c 'cd /root && apt-get install -y -q ./qlm*.deb'
  in_root "$installed" dpkg -L qlm >"$work/qlm.list"
  cat "$work/qlm.list"
}

check_installed() {
  local version program out page
  version=$(dpkg-deb -f "$work"/qlm*.deb Version)
  for program in qlmfe qlmue qlmtool; do
    out=$(in_root "$installed" "$program" --version)
    echo "$out"
    [ "$out" = "$program (Quillmere host tools) $version" ] ||
      { echo "$program --version answers '$out'"; return 1; }
  done
  for page in man1/qlmfe.1 man1/qlmue.1 man1/qlmtool.1 man5/qlm-files.5; do
    ls "$installed"/usr/share/man/$page* >/dev/null 2>&1 || { echo "no page $page"; return 1; }
  done
  for f in usr/share/doc/qlm/examples/qlm-nightly.service usr/share/doc/qlm/examples/qlm-nightly.timer \
    usr/share/bash-completion/completions/qlmtool; do
    [ -f "$installed/$f" ] || { echo "not installed: /$f"; return 1; }
  done
  # bash-completion loads it on demand, as in an interactive shell.
  in_root "$installed" apt-get install -y -q --no-install-recommends bash-completion
  out=$(in_root "$installed" bash -c '. /usr/share/bash-completion/bash_completion
    if declare -F _comp_load >/dev/null; then _comp_load qlmtool; else __load_completion qlmtool; fi
    complete -p qlmtool')
  echo "$out"
  [[ $out == *"-F _qlmtool "* ]] || { echo "bash-completion does not load qlmtool's completion"; return 1; }
}

# Every file of the package is gone, and every directory but those other packages hold.
nothing_left() {
  local path left=0
  while IFS= read -r path; do
    [ "$path" = /. ] && continue
    if [ -e "$installed$path" ] || [ -L "$installed$path" ]; then
      if [ -d "$installed$path" ] && [ ! -L "$installed$path" ] &&
        in_root "$installed" dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
      fi
      echo "left behind: $path"
      left=1
    fi
  done <"$work/qlm.list"
  return "$left"
}

dpkg_status() { in_root "$installed" dpkg-query -W -f='${db:Status-Status}' qlm 2>/dev/null || true; }

# remove, then purge of the package installed again: dpkg forgets a package without
# configuration files on its removal, and apt-get would find nothing to purge.
remove_package() {
  local how status
  for how in remove purge; do
    [ "$how" = purge ] && in_root "$installed" sh -c 'cd /root && apt-get install -y -q ./qlm*.deb'
    in_root "$installed" apt-get "$how" -y -q qlm
    nothing_left
    status=$(dpkg_status)
    [ -z "$status" ] || [ "$status" = not-installed ] ||
      { echo "dpkg still has qlm after apt-get $how: $status"; return 1; }
  done
}

say "mirror $mirror${security:+, security $security}; commit $head; logs in $work/logs"
[ -z "$(git -C "$repo" status --porcelain)" ] ||
  say "note: the checkout has uncommitted changes; they are not in the root"
command -v mmdebstrap >/dev/null || step "install mmdebstrap on this machine" \
  env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap
step "fresh root and clean clone" new_build_root
step "demo command (bash tools/run-demo.sh)" demo
diagnostics
step "test command (bash tools/test.sh)" tests
diagnostics
grep -E 'tests passed|tests failed' "$log" | sed 's/^/  ctest: /'
step "Debian package (cpack -G DEB)" package
diagnostics
step "second fresh root" new_install_root
step "apt-get install ./qlm*.deb" install_package
step "installed programs, pages, completion and examples" check_installed
step "apt-get remove and purge leave nothing" remove_package
say "all steps passed"
