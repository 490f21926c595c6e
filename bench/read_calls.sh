#!/usr/bin/env bash
# Read system calls of `vigilor-report list` per 1,000 entries, over histories of 100,000
# entries with 0, 1 and 3 saved screens each (strace -f -c, read and pread64 together). On a
# network volume every read is a round trip, so this is the count that costs there. Reports;
# never gates. Needs strace and about 1.9 GB of disk beside the build tree, removed at the end.
set -euo pipefail
build=$(cd "$1" && pwd)
tool=$build/cli/vigilor-report
mkhistory=$build/tools/mkdemo_history
entries=${READ_CALLS_ENTRIES:-100000}
if ! command -v strace >/dev/null; then
  echo "(strace not installed: no read counts)"
  exit 0
fi
work=$(mktemp -d -p "$build" read_calls.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C TZ=Europe/Berlin
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $entries entries, list --format csv"
for screens in 0 1 3; do
  h=$work/h${screens}.hst
  "$mkhistory" --bench "$entries" "$screens" "$h" >/dev/null
  strace -f -c -o "$work/counts" -e trace=read,pread64 "$tool" --history "$h" list \
    --format csv >/dev/null
  # strace -c: "% time seconds usecs/call calls errors syscall"; the calls column is the
  # fourth on every row, and errors may be blank.
  calls=$(awk '$NF == "read" || $NF == "pread64" { n += $4 } END { print n + 0 }' "$work/counts")
  awk -v c="$calls" -v e="$entries" -v s="$screens" 'BEGIN {
    printf "x %d screens: %d read calls, %.1f per 1,000 entries\n", s, c, c * 1000 / e }'
  rm -f "$h"
done
