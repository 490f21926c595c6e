#!/usr/bin/env bash
# vigilor-report's streamed outputs against a floor walker in C writing the same bytes
# (bench/list_floor.c: one pread per record, the same formatting, 64 KiB writes), measured in the
# same run, interleaved, median of RUNS. For each case: the ratio of the times, the peak RSS of
# both (wait4 of the child), and the exponent of the time over two sizes 10x apart
# (log10 of big/small: 1.0 is linear). The outputs are compared byte for byte once.
#   list --format csv/json/jsonl/text over 10k/100k x 3 screens, 100k/1M x 1 and 100k/1M x 0
#   report --option both over every entry of 10k/100k x 3 screens, to a file with fsync, against
#     a walk of the history plus a copy of the same report bytes with fsync
# Needs about 9 GB of disk beside the build tree; everything is removed at the end.
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${RUNS:-3}
tool=$build/cli/vigilor-report
floor=$build/bench/list_floor
mkhistory=$build/tools/mkdemo_history
mksite=$build/tools/mkdemo_site
work=$(mktemp -d -p "$build" cli_stream.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C
cd "$work"
mkdir site && "$mksite" site

history_file() {  # history_file ENTRIES SCREENS -> path, made once
  local f=h$1x$2.hst
  [ -e "$f" ] || "$mkhistory" --bench "$1" "$2" "$f"
  echo "$f"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# measure NAME OUT COMMAND... : appends "seconds rss_kib" of one run to NAME.times
measure() {
  local name=$1 out=$2
  shift 2
  "$floor" measure "$out" -- "$@" >>"$name.times"
}

# case LABEL ENTRIES SCREENS KIND [FORMAT]: prints one line and sets time_ours for the exponent
run_case() {
  local label=$1 entries=$2 screens=$3 kind=$4 format=${5:-}
  local h
  h=$(history_file "$entries" "$screens")
  rm -f ours.times floor.times
  for _ in $(seq "$runs"); do
    if [ "$kind" = list ]; then
      measure floor floor.out "$floor" list "$format" "$h"
      measure ours ours.out "$tool" --history "$h" list --format "$format"
    else
      measure ours /dev/null "$tool" --history "$h" --now 2026-12-24 report --site site \
        --option both --since 1900-01-01 --until 2100-01-01 --output ours.out
      measure floor /dev/null "$floor" copy "$h" ours.out floor.out
    fi
  done
  cmp -s ours.out floor.out || echo "  ($label: the outputs differ!)"
  local to tf ro rf
  to=$(cut -d' ' -f1 ours.times | median)
  tf=$(cut -d' ' -f1 floor.times | median)
  ro=$(cut -d' ' -f2 ours.times | sort -n | tail -1)
  rf=$(cut -d' ' -f2 floor.times | sort -n | tail -1)
  time_ours=$to
  awk -v l="$label" -v to="$to" -v tf="$tf" -v ro="$ro" -v rf="$rf" -v b="$(stat -c %s ours.out)" \
    'BEGIN { printf "%-34s %6.3f s  floor %6.3f s  %5.2fx   RSS %6.1f MB (floor %4.1f MB)   %6.1f MB out\n",
             l, to, tf, to / tf, ro / 1024, rf / 1024, b / 1e6 }'
  rm -f ours.out floor.out
}

# The exponent of the time over two sizes 10x apart, and the same net of the run's start-up
# (the median time over an empty history), which dominates a run over 10,000 entries.
exponent() {  # exponent LABEL SMALL_TIME BIG_TIME [START_UP]
  awk -v l="$1" -v a="$2" -v b="$3" -v s="${4:-0}" 'BEGIN {
    printf "%-34s exponent %.2f (time x%.1f for 10x the entries)", l, log(b / a) / log(10), b / a
    if (s > 0 && a > s) printf "; net of %.1f ms start-up %.2f", s * 1000, log((b - s) / (a - s)) / log(10)
    printf "\n" }'
}

start_up() {  # start_up COMMAND...: the median time of a run over an empty history
  rm -f start.times
  for _ in $(seq "$runs"); do "$floor" measure /dev/null -- "$@" >>start.times; done
  cut -d' ' -f1 start.times | median
}

echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), median of $runs interleaved runs"
: >empty.hst
for format in csv json jsonl text; do
  start=$(start_up "$tool" --history empty.hst list --format "$format")
  run_case "list $format 10k x 3" 10000 3 list "$format"
  small=$time_ours
  run_case "list $format 100k x 3" 100000 3 list "$format"
  exponent "list $format x 3" "$small" "$time_ours" "$start"
done
rm -f h10000x3.hst
for screens in 1 0; do
  for format in csv json jsonl text; do
    run_case "list $format 100k x $screens" 100000 "$screens" list "$format"
    small=$time_ours
    run_case "list $format 1M x $screens" 1000000 "$screens" list "$format"
    exponent "list $format x $screens" "$small" "$time_ours"
  done
  rm -f h100000x"$screens".hst h1000000x"$screens".hst
done
start=$(start_up "$tool" --history empty.hst --now 2026-12-24 report --site site --option both \
  --since 1900-01-01 --until 2100-01-01 --output empty.rpt)
run_case "report both 10k x 3 (fsync)" 10000 3 report
small=$time_ours
run_case "report both 100k x 3 (fsync)" 100000 3 report
exponent "report both x 3" "$small" "$time_ours" "$start"
