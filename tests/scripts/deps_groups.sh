#!/usr/bin/env bash
# The dependency step as a user who is not root, on a machine where no package is installed (a
# dpkg-query that knows none): each target names its own packages and no others, and installs
# nothing.
set -uo pipefail
source_dir=$1
tmp=$(mktemp -d)
chmod 0755 "$tmp"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
printf '#!/bin/sh\nexit 1\n' >"$tmp/dpkg-query"
chmod 0755 "$tmp/dpkg-query"

# target | a package it must name | a package it must not name
cases=(
  "build|libcli11-dev|clang-tidy googletest libgtest-dev tmux dialog gcovr libbenchmark-dev lintian"
  "deb|debhelper|clang-tidy googletest tmux prometheus"
  "lint|clang-tidy|gcovr prometheus lintian"
  "bench|libbenchmark-dev|clang-tidy googletest tmux"
  "coverage|gcovr|clang-tidy prometheus"
  "test|prometheus-node-exporter|clang-tidy gcovr libbenchmark-dev"
)
for c in "${cases[@]}"; do
  IFS='|' read -r target wanted unwanted <<<"$c"
  out=$(setpriv --reuid=nobody --regid=nogroup --clear-groups env PATH="$tmp:$PATH" \
    bash "$source_dir/scripts/deps.sh" "$target" 2>&1)
  status=$?
  line=$(grep 'apt-get install' <<<"$out")
  [ "$status" -eq 1 ] || fail "$target: exit status $status, not 1"
  [[ " $line " == *" $wanted "* ]] || fail "$target: $wanted not named: $line"
  [[ " $line " == *" g++ "* ]] || fail "$target: the compiler not named: $line"
  for p in $unwanted; do
    [[ " $line " != *" $p "* ]] || fail "$target: names $p: $line"
  done
done
setpriv --reuid=nobody --regid=nogroup --clear-groups bash "$source_dir/scripts/deps.sh" tset \
  >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown target is not refused"
[ "$failures" -eq 0 ] && echo "dependency groups: ok"
exit $((failures > 0))
