#!/usr/bin/env bash
# vigilor-report --histories over a fleet of more servers than a process may open descriptors:
# each history is opened when its entries are read and closed after them, so SERVERS servers
# (default 20,000, one small history each) are read whole under bash's `ulimit -n 1024`, which
# lowers the hard limit too. Reports list --count, availability and metrics over the fleet,
# median of RUNS, against the same commands over a fleet of a twentieth of the servers measured in
# the same run (the ratio per server should stay near 1: the walk is linear in the servers).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(cd "$1" && pwd)
servers=${SERVERS:-20000}
small=$((servers / 20))
runs=${RUNS:-3}
tool=$build/cli/vigilor-report
floor=$build/bench/list_floor
mkhistory=$build/tools/mkdemo_history
work=$(mktemp -d -p "$build" fleet_descriptors.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C
cd "$work"
"$mkhistory" --bench 2 0 h.hst

# Servers S00000 ... with their own copy (a second name of one file would be read once).
make_fleet() {
  local dir=$1 count=$2
  seq -f "$dir/S%05g/VIGILOR" 0 $((count - 1)) | xargs mkdir -p
  seq -f "$dir/S%05g/VIGILOR/ABEND.HST" 0 $((count - 1)) |
    xargs -n 500 sh -c 'for f; do cp h.hst "$f"; done' _
}
make_fleet big "$servers"
make_fleet small "$small"

commands=("list --count" "availability --format csv" "metrics")
rm -f ./*.times
for _ in $(seq "$runs"); do
  for i in "${!commands[@]}"; do
    for fleet in small big; do
      # shellcheck disable=SC2086
      (ulimit -n 1024 && "$floor" measure "out.$fleet.$i" -- "$tool" --histories "$fleet" \
        --now 2026-12-24 ${commands[$i]}) >>"$fleet.$i.times"
    done
  done
done
expected=$((2 * servers))
got=$(ulimit -n 1024 && "$tool" --histories big list --count)
[ "$got" = "$expected" ] || { echo "list --count gave $got, not $expected"; exit 1; }
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), ulimit -n 1024, median of $runs runs"
for i in "${!commands[@]}"; do
  t_small=$(cut -d' ' -f1 "small.$i.times" | median)
  t_big=$(cut -d' ' -f1 "big.$i.times" | median)
  r_big=$(cut -d' ' -f2 "big.$i.times" | median)
  awk -v l="${commands[$i]}" -v s="$servers" -v n="$small" -v tb="$t_big" -v ts="$t_small" \
    -v r="$r_big" 'BEGIN { printf "%-26s %6d servers %7.3f s, %6d servers %7.3f s: %4.2fx per server, RSS %.1f MB\n",
      l, s, tb, n, ts, (tb / s) / (ts / n), r / 1024 }'
done
