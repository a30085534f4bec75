#!/usr/bin/env bash
# qlmtool's bash completion, sourced as bash-completion loads it: the words it offers after a
# few command lines, and every command and option that qlmtool --help names.
#   completion_test.sh COMPLETION_FILE QLMTOOL
set -uo pipefail
completion=$(realpath "$1")
qlmtool=$(realpath "$2")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# shellcheck source=/dev/null
source "$completion" || { echo "FAIL: $completion cannot be sourced"; exit 1; }
registered=$(complete -p qlmtool 2>/dev/null) || { echo "FAIL: no completion for qlmtool"; exit 1; }
function=${registered#*-F }
function=${function%% *}

# What the completion offers for a command line typed up to its end, sorted, on one line.
offered() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" qlmtool "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

expect() {
    local got
    got=$(offered "$1")
    [[ $got == "$2" ]] || fail "'$1' offers '$got', not '$2'"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir GAMES UPLOADS
touch TREK.ARC README.TXT

# command line                        the words offered
expect 'qlmtool '                     'arc bulletins catalog check dump dupes dupfiles export import pack slist sort upper'
expect 'qlmtool s'                    'slist sort'
expect 'qlmtool -'                    '--help --version -h'
expect 'qlmtool --version '           'arc bulletins catalog check dump dupes dupfiles export import pack slist sort upper'
expect 'qlmtool import --'            '--dry-run --help --skip-copies --version'
expect 'qlmtool import GAMES --d'     '--dry-run'
expect 'qlmtool dupfiles -'           '--help --json --version -h'
expect 'qlmtool dupfiles '            ''
expect 'qlmtool pack --'              '--help --version'
expect 'qlmtool pack '                'all'
expect 'qlmtool sort a'               'all'
expect 'qlmtool upper '               'all'
expect 'qlmtool pack all '            ''
expect 'qlmtool pack C:\QLM\GAMES '   ''
expect 'qlmtool import '              ''
expect 'qlmtool catalog '             ''
expect 'qlmtool arc '                 'extract list test'
expect 'qlmtool arc l'                'list'
expect 'qlmtool dump '                'areas dir users'
expect 'qlmtool dump dir '            ''
expect 'qlmtool arc list '            'GAMES README.TXT TREK.ARC UPLOADS'
expect 'qlmtool arc test T'           'TREK.ARC'
expect 'qlmtool arc extract TREK.ARC ' 'GAMES UPLOADS'
expect 'qlmtool arc extract TREK.ARC U' 'UPLOADS'
expect 'qlmtool arc list TREK.ARC '   ''
expect 'qlmtool export 2 R'           'README.TXT'
expect 'qlmtool export 2 README.TXT ' ''

# Every command of the help text is offered, and every option for some command.
help=$("$qlmtool" --help) || fail "qlmtool --help failed"
commands=$(sed -n 's/^  \([a-z][a-z]*\) .*/\1/p' <<<"$help" | sort -u | paste -sd ' ')
[[ -n $commands ]] || fail "no command found in qlmtool --help"
expect 'qlmtool ' "$commands"
options=" $(for command in $commands; do offered "qlmtool $command --"; done | tr '\n' ' ') "
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    [[ $options == *" $option "* ]] || fail "qlmtool --help names $option, the completion does not"
done

if ((failures > 0)); then
    echo "$failures failed"
    exit 1
fi
echo "completion: all cases passed"
