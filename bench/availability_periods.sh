#!/usr/bin/env bash
# vigilor-report availability --by: the periods are made and written one at a time, so the peak
# memory of a run is that of its ABENDs, not of its range. Measured in the same run, interleaved,
# median time and peak RSS of RUNS: a week of daily periods (the baseline), then every day,
# week and month of the 32-bit range (1901-12-14 to 2038-01-18, 49,710 days), over one history;
# the ratios against the baseline should stay near 1.0 for memory (time grows with the periods
# written, which is the output's own size).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(cd "$1" && pwd)
runs=${RUNS:-3}
tool=$build/cli/vigilor-report
floor=$build/bench/list_floor
mkhistory=$build/tools/mkdemo_history
work=$(mktemp -d -p "$build" availability_periods.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C
cd "$work"
"$mkhistory" --bench 10000 0 h.hst

labels=("week by day (baseline)" "range by month" "range by week" "range by day")
args=("--since 2026-12-01 --until 2026-12-07 --by day"
  "--since 1901-12-14 --until 2038-01-18 --by month"
  "--since 1901-12-14 --until 2038-01-18 --by week"
  "--since 1901-12-14 --until 2038-01-18 --by day")
rm -f ./*.times
for _ in $(seq "$runs"); do
  for i in "${!args[@]}"; do
    # shellcheck disable=SC2086
    "$floor" measure out.csv -- "$tool" --history h.hst --now 2026-12-24 availability \
      ${args[$i]} --format csv >>"case$i.times"
  done
done
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), median of $runs interleaved runs"
t0=$(cut -d' ' -f1 case0.times | median)
r0=$(cut -d' ' -f2 case0.times | median)
for i in "${!args[@]}"; do
  t=$(cut -d' ' -f1 "case$i.times" | median)
  r=$(cut -d' ' -f2 "case$i.times" | median)
  awk -v l="${labels[$i]}" -v t="$t" -v r="$r" -v t0="$t0" -v r0="$r0" \
    'BEGIN { printf "%-24s %7.3f s (%6.1fx)   RSS %6.1f MB (%4.2fx the baseline)\n",
             l, t, t / t0, r / 1024, r / r0 }'
done
