#!/usr/bin/env bash
# scripts/run refuses what it cannot do with a message before it starts anything: the script is
# copied into an empty tree, so a run that went on would find nothing to build there and fail
# differently.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$src/scripts/run" "$work/scripts/run"

status=0
# expect CODE TEXT [DISPLAY=...] -- ARGS: the exit code and a piece of the message.
expect() {
  local code=$1 text=$2 display=$3
  shift 4
  local out rc
  out=$(env -u DISPLAY ${display:+DISPLAY=$display} "$work/scripts/run" "$@" 2>&1 </dev/null)
  rc=$?
  if [ "$rc" -ne "$code" ] || [[ $out != *"$text"* ]]; then
    echo "run $*: exit $rc, want $code with '$text'; it said: $out"
    status=1
  fi
}
expect 2 "--here needs a display of your own" "" -- --here
expect 2 "--here needs a display of your own" "" -- --here --lang en
expect 2 "--lang is ja or en" "" -- --lang xx
expect 2 "--display takes a number" "" -- --display abc
expect 2 "unknown option --bogus" ":0" -- --bogus
expect 0 "--here" "" -- --help
[ -e "$work/build" ] && { echo "run: a refused start left $work/build behind"; status=1; }
exit $status
