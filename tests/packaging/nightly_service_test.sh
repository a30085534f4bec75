#!/usr/bin/env bash
# The example nightly service's command, run as systemd would run it but with a stand-in
# qlmtool that records each call: every step runs in order, a failing step makes the whole run
# fail, and the steps after it still run.
#   nightly_service_test.sh SERVICE_FILE
set -uo pipefail
service=$(realpath "$1")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for key in Type=oneshot User= WorkingDirectory= 'Environment="QLM_DRIVES='; do
    grep -q "^$key" "$service" || fail "the service has no $key line"
done
[[ $(grep -c '^ExecStart=' "$service") == 1 ]] || fail "the service needs exactly one ExecStart"
command=$(sed -n 's/^ExecStart=//p' "$service")
# systemd turns $$ into $; the rest of this command holds no specifier.
command=${command//\$\$/\$}
[[ $command != *%* ]] || fail "the command holds a % that systemd would take as a specifier"
[[ $command == "/bin/sh -c '"*"'" ]] || fail "the command is not one /bin/sh -c '...'"
script=${command#"/bin/sh -c '"}
script=${script%"'"}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cat >"$scratch/bin/qlmtool" <<'TOOL'
#!/bin/sh
echo "$*" >>"$QLM_CALLS"
[ "$*" != "$QLM_FAILING" ] || { echo "qlmtool: $*: made to fail" >&2; exit 1; }
TOOL
chmod +x "$scratch/bin/qlmtool"
steps='pack all|sort all|bulletins|dupes|slist'

# failing step    exit
while read -r failing expected; do
    failing=${failing//_/ }
    rm -f "$scratch/calls"
    PATH="$scratch/bin:$PATH" QLM_CALLS="$scratch/calls" QLM_FAILING="$failing" \
        /bin/sh -c "$script" 2>"$scratch/err"
    code=$?
    calls=$(paste -sd '|' "$scratch/calls" 2>/dev/null)
    [[ $calls == "$steps" ]] || fail "with '$failing' failing the steps were '$calls'"
    [[ $code == "$expected" ]] || fail "with '$failing' failing the service ended with $code"
    if [[ $failing != none ]]; then
        grep -q "qlmtool $failing failed" "$scratch/err" ||
            fail "with '$failing' failing its journal says: $(cat "$scratch/err")"
    fi
done <<'CASES'
none     0
pack_all 1
sort_all 1
dupes    1
slist    1
CASES

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "nightly service: all cases passed"
