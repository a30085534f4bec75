#!/usr/bin/env bash
# Fails on an #include that runs back up: every source folder may include only itself and the
# folders listed before it below (README's Layout), the two editors nothing of each other,
# qlmtool neither the screen nor an editor, and records/ nothing of the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(platform records datafiles texts sorting arc upkeep catalog reports screen
        fileeditor/session fileeditor/areas fileeditor/arc fileeditor/directory fileeditor/shell
        usereditor/session usereditor/users usereditor/reports usereditor/shell qlmtool)

# The folder a path belongs to: the editors by their subfolder, everything else by its top one.
folder() {
  case $1 in
    fileeditor/*/* | usereditor/*/*) echo "${1%/*}" | cut -d/ -f1-2 ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}
rank() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

bad=0
checked=0
while IFS= read -r file; do
  from=$(folder "$file")
  r=$(rank "$from")
  if [ "$r" -lt 0 ]; then
    echo "include_order.sh: $file: its folder $from is not in the list of layers" >&2
    bad=$((bad + 1))
    continue
  fi
  checked=$((checked + 1))
  while IFS= read -r inc; do
    to=$(folder "$inc")
    t=$(rank "$to")
    [ "$t" -ge 0 ] || continue # a header of the tree's tests or tools, or of no folder
    why=""
    if [ "$t" -gt "$r" ]; then
      why="$to is above $from"
    elif [ "${from%%/*}" != "${to%%/*}" ] &&
         { [[ $from == fileeditor/* && $to == usereditor/* ]] ||
           [[ $from == usereditor/* && $to == fileeditor/* ]]; }; then
      why="the editors include nothing of each other"
    elif [ "$from" = qlmtool ] && [[ $to == screen || $to == fileeditor/* || $to == usereditor/* ]]; then
      why="qlmtool includes no screen and no editor"
    elif [ "$from" = records ] && [ "$to" != records ]; then
      why="records/ includes the standard library only"
    fi
    if [ -n "$why" ]; then
      echo "include_order.sh: $file includes $inc: $why" >&2
      bad=$((bad + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.cpp' '*.h' | grep -vE '^(tests|bench|tools)/')

if [ "$bad" -gt 0 ]; then
  echo "include_order.sh: $bad includes run against the layers (README's Layout)" >&2
  exit 1
fi
echo "include_order.sh: $checked files include only their own layer and those below it"
