#!/usr/bin/env bash
# vigilor-report groups against list --count over the same history, measured in the same run,
# interleaved, median of RUNS: both walk every entry; groups also works out each entry's fault
# signature and keeps one small record per signature. 1,000,000 entries of 10,000 signatures
# without saved screens (740 MB), and 100,000 of 1,000 for the exponent; and 1,000,000 of 10,000
# signatures whose every reason names another address (no raw text twice: the cache of raw texts
# fills, gives up, and each entry's signature is worked out by the rule). Prints the ratio of the
# times and the peak RSS of both (wait4 of the child), and groups against the bare walk of the
# same file read in blocks (true_floor walk-blocks: nothing decoded, no signature): its absolute
# cost.
# And list --group against list over 1,000,000 entries: the first walk that resolves the id, and
# the signature of every entry in both walks.
# Needs about 0.8 GB of disk beside the build tree; everything is removed at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(cd "$1" && pwd)
runs=${RUNS:-3}
tool=$build/cli/vigilor-report
floor=$build/bench/list_floor
walk_floor=$build/bench/true_floor
mkhistory=$build/tools/mkdemo_history
work=$(mktemp -d -p "$build" groups.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C
cd "$work"

run_case() {  # run_case LABEL ENTRIES SIGNATURES FORMAT [addresses]: sets time_groups
  local label=$1 entries=$2 signatures=$3 format=$4
  "$mkhistory" --bench "$entries" 0 h.hst "$signatures" ${5:-}
  rm -f count.times groups.times walk.times
  for _ in $(seq "$runs"); do
    "$floor" measure walk.out -- "$walk_floor" walk-blocks h.hst >>walk.times
    "$floor" measure count.out -- "$tool" --history h.hst list --count >>count.times
    "$floor" measure groups.out -- "$tool" --history h.hst --now 1996-01-01 groups \
      --format "$format" >>groups.times
  done
  local groups_found tc tg tw rc rg
  groups_found=$("$tool" --history h.hst groups --count)
  [ "$groups_found" = "$signatures" ] || echo "  ($label: $groups_found groups, not $signatures!)"
  tc=$(cut -d' ' -f1 count.times | median)
  tg=$(cut -d' ' -f1 groups.times | median)
  tw=$(cut -d' ' -f1 walk.times | median)
  rc=$(cut -d' ' -f2 count.times | sort -n | tail -1)
  rg=$(cut -d' ' -f2 groups.times | sort -n | tail -1)
  time_groups=$tg
  awk -v l="$label" -v tc="$tc" -v tg="$tg" -v tw="$tw" -v rc="$rc" -v rg="$rg" \
    'BEGIN { printf "%-40s %6.3f s  list --count %6.3f s  %5.2fx   RSS %6.1f MB (list --count %4.1f MB)   walk-blocks %6.3f s  %5.2fx\n",
             l, tg, tc, tg / tc, rg / 1024, rc / 1024, tw, tg / tw }'
  rm -f h.hst count.out groups.out walk.out
}

echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), median of $runs interleaved runs"
run_case "groups text 100k entries, 1k signatures" 100000 1000 text
small=$time_groups
run_case "groups text 1M entries, 10k signatures" 1000000 10000 text
awk -v a="$small" -v b="$time_groups" \
  'BEGIN { printf "%-40s exponent %.2f (time x%.1f for 10x the entries)\n", "groups text", log(b / a) / log(10), b / a }'
run_case "groups json 1M entries, 10k signatures" 1000000 10000 json
run_case "groups text 1M, 10k, every address new" 1000000 10000 text addresses

# list --group ID: a first walk resolves the id over the selected entries, the second lists.
"$mkhistory" --bench 1000000 0 h.hst 10000
id=$("$tool" --history h.hst groups --format csv --no-legend -n 1 | cut -d, -f1)
rm -f list.times group.times
for _ in $(seq "$runs"); do
  "$floor" measure list.out -- "$tool" --history h.hst list --format csv >>list.times
  "$floor" measure group.out -- "$tool" --history h.hst list --format csv --group "$id" >>group.times
done
tl=$(cut -d' ' -f1 list.times | median)
tg=$(cut -d' ' -f1 group.times | median)
rg=$(cut -d' ' -f2 group.times | sort -n | tail -1)
awk -v tl="$tl" -v tg="$tg" -v rg="$rg" -v n="$(($(wc -l <group.out) - 1))" \
  'BEGIN { printf "%-40s %6.3f s  list csv %6.3f s  %5.2fx   RSS %6.1f MB   %d rows\n",
           "list --group (1M entries, 10k signatures)", tg, tl, tg / tl, rg / 1024, n }'
rm -f h.hst list.out group.out
