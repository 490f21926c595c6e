#!/usr/bin/env bash
# The benchmark scripts of bench/: each parses and may be run as a program, and one that takes a
# median takes bench/lib.sh's instead of a copy of its own; that median over a few inputs.
#   bench_scripts.sh SOURCE_DIR
set -uo pipefail
root=$1
failed=0
fail() {
  echo "bench_scripts: $*" >&2
  failed=1
}
for script in "$root"/bench/*.sh; do
  name=${script##*/}
  bash -n "$script" || fail "$name does not parse"
  [ "$name" = lib.sh ] && continue
  [ -x "$script" ] || fail "$name is not executable"
  if grep -Eq '^[[:space:]]*median\(\)' "$script"; then
    fail "$name has a median() of its own"
  fi
  if grep -Eq '(\$\(|\|)[[:space:]]*median\b' "$script" &&
    ! grep -Eq '^source "\$\(dirname "\$\{BASH_SOURCE\[0\]\}"\)/lib\.sh"$' "$script"; then
    fail "$name takes a median without sourcing lib.sh"
  fi
done

# shellcheck source=../../bench/lib.sh
source "$root/bench/lib.sh"
while IFS='|' read -r numbers want; do
  got=$(printf '%b' "$numbers" | median)
  [ "$got" = "$want" ] || fail "median of '$numbers' is '$got', expected '$want'"
done <<'CASES'
7\n|7
3\n1\n2\n|2
10\n9\n|9
0.5\n0.125\n0.25\n|0.25
9\n8\n7\n6\n5\n4\n3\n2\n1\n|5
CASES
exit "$failed"
