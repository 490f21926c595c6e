#!/usr/bin/env bash
# Every man page formats without a warning from groff (all warnings on; man-db drops the
# formatter's messages when its output is not a terminal), and man renders it.
set -uo pipefail
source_dir=$1
failures=0
for page in "$source_dir"/man/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ] || ! MANWIDTH=80 man -l "$page" >/dev/null 2>&1; then
    echo "FAIL: $(basename "$page"): $warnings" >&2
    failures=$((failures + 1))
  fi
done
# The sections a reader of a Debian tool looks for.
# mandoc's checker: nothing above STYLE (a date it cannot parse, a macro out of place ...).
for page in "$source_dir"/man/*.1; do
  lint=$(mandoc -Tlint -W warning "$page" 2>&1)
  if [ -n "$lint" ]; then
    echo "FAIL: $(basename "$page"): $lint" >&2
    failures=$((failures + 1))
  fi
done
for section in NAME SYNOPSIS DESCRIPTION KEYS FILES ENVIRONMENT "EXIT STATUS"; do
  grep -q "^\.SH \"\?$section\"\?$" "$source_dir/man/vigilor.1" ||
    { echo "FAIL: vigilor.1 has no $section section" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] && echo "man pages: ok"
exit $((failures > 0))
