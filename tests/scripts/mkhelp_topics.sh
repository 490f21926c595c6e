#!/usr/bin/env bash
# The help build refuses a help source and topic headers that disagree: a topic the code names
# without a page, a page no code names, the reserved topic; the shipped pair builds.
set -euo pipefail
mkhelp=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
help=$src/tools/help/vigilor_help.txt
headers=("$src"/*/help_topics.h)
failed=0

expect() {
  local want=$1 what=$2
  shift 2
  if "$mkhelp" "$@" "$work/out.hlp" "${headers[@]}" "${extra[@]}" >"$work/log" 2>&1; then got=0; else got=1; fi
  if [ "$got" != "$want" ]; then
    echo "$what: mkhelp exit $got, expected $want"
    cat "$work/log"
    failed=1
  fi
}

extra=()
expect 0 "the shipped help source and headers" "$help"

printf 'constexpr int nowhere = 99;\n' >"$work/extra_topics.h"
extra=("$work/extra_topics.h")
expect 1 "a topic the code names without a page" "$help"

printf 'constexpr int reserved = 6;\n' >"$work/extra_topics.h"
expect 1 "the reserved topic named by code" "$help"

extra=()
{ cat "$help"; printf '@topic 98\nA page nobody reaches.\n'; } >"$work/more.txt"
expect 1 "a page no code names" "$work/more.txt"

# Topic 50 is the last one: dropping its page leaves the code's name for it without one.
sed '/^@topic 50$/,$d' "$help" >"$work/less.txt"
expect 1 "a named topic whose page is gone" "$work/less.txt"
exit $failed
