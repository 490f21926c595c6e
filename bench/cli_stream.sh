#!/usr/bin/env bash
# vigilor-report's outputs against floors in C measured in the same run, interleaved, median of
# RUNS, in TZ=Europe/Berlin (a zone with summer time, so the dates' offsets change):
#   true    bench/true_floor.c: one pread per record, digits by hand, the zone offset once per
#           local day, the same bytes
#   blocks  the same floor reading the file in 1 MiB blocks
#   walk    the bare walk of the records (one pread each), nothing formatted
#   availability by period: bench/true_floor.c's availability mode, the file read in 1 MiB
#           blocks, per server its counts per local day or month and its merged outages, the
#           zone offset once per local day; against it and against the bare walk in blocks
# For each case: the times and the ratios against each, the peak RSS (wait4 of the child), and
# the exponent of the time over two sizes 10x apart (log10 of big/small: 1.0 is linear). Before
# the figures, every floor's bytes are compared with vigilor-report's in all four formats (CSV
# and text for availability: --by day, --by month, --business-hours and both), in
# UTC, Europe/Berlin and America/New_York, on the hostile history of the list tests and on a
# bench history spanning two years.
#   list --format csv/json/jsonl/text over 10k/100k x 3 screens, 100k/1M x 1 and 100k/1M x 0
#   list --count and list -r over 1M x 1, three histories of 100k x 3 and of 1M x 0 merged by
#   time; availability --by day/month and --business-hours over 1M x 0
#   report --option both over every entry of 10k/100k x 3 screens, to a file with fsync, against
#     a walk of the history plus a copy of the same report bytes with fsync (bench/list_floor.c)
# Pin it for steadier figures: taskset -c 2,3 make bench. Needs about 9 GB of disk beside the
# build tree; everything is removed at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(cd "$1" && pwd)
runs=${RUNS:-3}
tool=$build/cli/vigilor-report
floor=$build/bench/list_floor
true_floor=$build/bench/true_floor
mkhistory=$build/tools/mkdemo_history
mksite=$build/tools/mkdemo_site
work=$(mktemp -d -p "$build" cli_stream.XXXXXX)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
cd "$work"
mkdir site && "$mksite" site

history_file() {  # history_file ENTRIES SCREENS -> path, made once
  local f=h$1x$2.hst
  [ -e "$f" ] || "$mkhistory" --bench "$1" "$2" "$f"
  echo "$f"
}

# timed NAME OUT COMMAND... : appends "seconds rss_kib" of one run to NAME.times
timed() {
  local name=$1 out=$2
  shift 2
  "$floor" measure "$out" -- "$@" >>"$name.times"
}

# The floors' bytes against the tool's, every format, three zones.
identical=0 differ=0
: >hostile.hst
"$true_floor" hostile hostile.hst
span=$(history_file 20000 1)
cp hostile.hst 'h,"ostile.hst'
for zone in UTC Europe/Berlin America/New_York; do
  for format in text csv json jsonl; do
    # The hostile history's first record is damaged on purpose: that run exits 1.
    TZ=$zone "$tool" --history "$span" --history hostile.hst --history 'h,"ostile.hst' list \
      --format "$format" >ours.out 2>/dev/null || true
    TZ=$zone "$true_floor" list-merge "$format" "$span" hostile.hst 'h,"ostile.hst' >floor.out
    if cmp -s ours.out floor.out; then identical=$((identical + 1)); else
      differ=$((differ + 1)); echo "  (list-merge $format TZ=$zone: the outputs differ!)"; fi
    for h in hostile.hst "$span"; do
      TZ=$zone "$tool" --history "$h" list --format "$format" >ours.out 2>/dev/null || true
      TZ=$zone "$tool" --history "$h" list -r --format "$format" >ours_r.out 2>/dev/null || true
      for mode in list list-blocks; do
        TZ=$zone "$true_floor" "$mode" "$format" "$h" >floor.out
        if cmp -s ours.out floor.out; then identical=$((identical + 1)); else
          differ=$((differ + 1)); echo "  ($mode $format $h TZ=$zone: the outputs differ!)"; fi
      done
      TZ=$zone "$true_floor" list-reverse "$format" "$h" >floor.out
      if cmp -s ours_r.out floor.out; then identical=$((identical + 1)); else
        differ=$((differ + 1)); echo "  (list-reverse $format $h TZ=$zone: the outputs differ!)"; fi
    done
  done
done
# availability MODE [SITE]: the floor's arguments for --by day, month or none, with --site
availability_modes=("day" "month" "none site" "day site")
availability_options() {  # the tool's options for a mode of the floor
  local opts=()
  [ "$1" = none ] || opts+=(--by "$1")
  [ -z "${2:-}" ] || opts+=(--business-hours)
  echo "${opts[@]}"
}
for zone in UTC Europe/Berlin America/New_York; do
  for h in hostile.hst "$span"; do
    for mode in "${availability_modes[@]}"; do
      for format in csv text; do
        # shellcheck disable=SC2046,SC2086
        TZ=$zone "$tool" --history "$h" --now 2026-12-24 availability --site site \
          $(availability_options $mode) --format "$format" >ours.out 2>/dev/null || true
        # shellcheck disable=SC2086
        TZ=$zone "$true_floor" availability "$format" "$h" 2026-12-24 $mode >floor.out
        if cmp -s ours.out floor.out; then identical=$((identical + 1)); else
          differ=$((differ + 1))
          echo "  (availability $format $mode $h TZ=$zone: the outputs differ!)"
        fi
      done
    done
  done
done
rm -f ours.out ours_r.out floor.out "$span" 'h,"ostile.hst'
echo "floors byte-identical to vigilor-report: $identical cases, $differ differ"

export TZ=Europe/Berlin
echo "cores $(nproc) of $(nproc --all) (affinity $(taskset -pc $$ | sed 's/.*: //')), load $(cut -d' ' -f1-3 /proc/loadavg), median of $runs interleaved runs, TZ=$TZ"

# compare LABEL OURS_OUT -- OURS... -- NAME OUT COMMAND... [-- NAME OUT COMMAND...]: runs ours
# and each baseline in turn RUNS times; prints ours against each and sets time_ours. A baseline
# whose OUT is not /dev/null must write ours' bytes.
compare() {
  local label=$1 ours_out=$2
  shift 3
  local -a ours=() names=() outs=() cmds=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do ours+=("$1"); shift; done
  while [ $# -gt 0 ]; do
    shift
    names+=("$1"); outs+=("$2"); shift 2
    local c=""
    while [ $# -gt 0 ] && [ "$1" != -- ]; do c+=" $(printf %q "$1")"; shift; done
    cmds+=("$c")
  done
  rm -f ./*.times
  for _ in $(seq "$runs"); do
    timed ours "$ours_out" "${ours[@]}"
    for i in "${!names[@]}"; do eval "timed ${names[$i]} ${outs[$i]} ${cmds[$i]}"; done
  done
  for i in "${!names[@]}"; do
    [ "${outs[$i]}" = /dev/null ] || cmp -s "$ours_out" "${outs[$i]}" ||
      echo "  ($label: the output of ${names[$i]} differs!)"
  done
  local to ro line
  to=$(cut -d' ' -f1 ours.times | median)
  ro=$(cut -d' ' -f2 ours.times | sort -n | tail -1)
  time_ours=$to
  line=$(printf '%-30s %7.3f s  RSS %6.1f MB' "$label" "$to" "$(awk -v r="$ro" 'BEGIN { print r / 1024 }')")
  for i in "${!names[@]}"; do
    local tf rf
    tf=$(cut -d' ' -f1 "${names[$i]}.times" | median)
    rf=$(cut -d' ' -f2 "${names[$i]}.times" | sort -n | tail -1)
    line+=$(awk -v n="${names[$i]}" -v to="$to" -v tf="$tf" -v rf="$rf" \
      'BEGIN { printf "  | %s %.3f s %.2fx (%.1f MB)", n, tf, to / tf, rf / 1024 }')
  done
  echo "$line"
  [ "$ours_out" = /dev/null ] || rm -f "$ours_out"
  rm -f "${outs[@]/\/dev\/null/}"
}

list_case() {  # list_case LABEL HISTORY FORMAT
  compare "$1" ours.out -- "$tool" --history "$2" list --format "$3" \
    -- true true.out "$true_floor" list "$3" "$2" \
    -- blocks blocks.out "$true_floor" list-blocks "$3" "$2" \
    -- walk /dev/null "$true_floor" walk "$2"
}

# The exponent of the time over two sizes 10x apart, and the same net of the run's start-up
# (the median time over an empty history), which dominates a run over 10,000 entries.
exponent() {  # exponent LABEL SMALL_TIME BIG_TIME [START_UP]
  awk -v l="$1" -v a="$2" -v b="$3" -v s="${4:-0}" 'BEGIN {
    printf "%-30s exponent %.2f (time x%.1f for 10x the entries)", l, log(b / a) / log(10), b / a
    if (s > 0 && a > s) printf "; net of %.1f ms start-up %.2f", s * 1000, log((b - s) / (a - s)) / log(10)
    printf "\n" }'
}

start_up() {  # start_up COMMAND...: the median time of a run over an empty history
  rm -f start.times
  for _ in $(seq "$runs"); do "$floor" measure /dev/null -- "$@" >>start.times; done
  cut -d' ' -f1 start.times | median
}

: >empty.hst
for format in csv json jsonl text; do
  start=$(start_up "$tool" --history empty.hst list --format "$format")
  list_case "list $format 10k x 3" "$(history_file 10000 3)" "$format"
  small=$time_ours
  list_case "list $format 100k x 3" "$(history_file 100000 3)" "$format"
  exponent "list $format x 3" "$small" "$time_ours" "$start"
done
h=$(history_file 100000 3)
cp "$h" second.hst && cp "$h" third.hst
compare "list 3 merged 100k x 3" ours.out -- "$tool" --history "$h" --history second.hst \
  --history third.hst list -- true true.out "$true_floor" list-merge text "$h" second.hst third.hst \
  -- walk /dev/null "$true_floor" walk "$h" second.hst third.hst
rm -f second.hst third.hst
rm -f h10000x3.hst
for screens in 1 0; do
  for format in csv json jsonl text; do
    list_case "list $format 100k x $screens" "$(history_file 100000 "$screens")" "$format"
    small=$time_ours
    list_case "list $format 1M x $screens" "$(history_file 1000000 "$screens")" "$format"
    exponent "list $format x $screens" "$small" "$time_ours"
  done
  if [ "$screens" = 1 ]; then
    h=$(history_file 1000000 1)
    compare "list --count 1M x 1" count.out -- "$tool" --history "$h" list --count \
      -- walk walk.out "$true_floor" walk "$h" \
      -- blockwalk blockwalk.out "$true_floor" walk-blocks "$h"
    compare "list -r 1M x 1" ours.out -- "$tool" --history "$h" list -r \
      -- true true.out "$true_floor" list-reverse text "$h" \
      -- walk /dev/null "$true_floor" walk "$h"
  fi
  if [ "$screens" = 0 ]; then
    # Availability by period and within business hours keeps counts and merged outages per
    # server, never an entry: against its floor, the plain availability and the bare walk of
    # the file in blocks.
    h=$(history_file 1000000 0)
    for mode in "${availability_modes[@]}"; do
      # shellcheck disable=SC2086
      by=$(availability_options $mode)
      # shellcheck disable=SC2086
      compare "availability $by 1M x 0" ours.out -- "$tool" --history "$h" --now 2026-12-24 \
        availability --site site $by --format csv \
        -- true true.out "$true_floor" availability csv "$h" 2026-12-24 $mode \
        -- plain /dev/null "$tool" --history "$h" --now 2026-12-24 availability --format csv \
        -- walk /dev/null "$true_floor" walk-blocks "$h"
    done
    compare "availability --by day text 1M x 0" ours.out -- "$tool" --history "$h" \
      --now 2026-12-24 availability --by day --format text \
      -- true true.out "$true_floor" availability text "$h" 2026-12-24 day \
      -- walk /dev/null "$true_floor" walk-blocks "$h"
    # Three files (each two runs in time order: the bench history's times repeat after 750,000
    # entries) merged as they are read, against the floor that keeps 24-byte keys.
    cp "$h" second.hst && cp "$h" third.hst
    compare "list 3 merged 1M x 0" ours.out -- "$tool" --history "$h" --history second.hst \
      --history third.hst list -- true true.out "$true_floor" list-merge text "$h" second.hst \
      third.hst -- walk /dev/null "$true_floor" walk-blocks "$h" second.hst third.hst
    rm -f second.hst third.hst
  fi
  rm -f h100000x"$screens".hst h1000000x"$screens".hst
done
start=$(start_up "$tool" --history empty.hst --now 2026-12-24 report --site site --option both \
  --since 1900-01-01 --until 2100-01-01 --output empty.rpt)
for entries in 10000 100000; do
  h=$(history_file "$entries" 3)
  "$tool" --history "$h" --now 2026-12-24 report --site site --option both \
    --since 1900-01-01 --until 2100-01-01 --output report.bytes
  compare "report both $((entries / 1000))k x 3 (fsync)" /dev/null -- "$tool" --history "$h" \
    --now 2026-12-24 report --site site --option both --since 1900-01-01 --until 2100-01-01 \
    --output ours.rpt -- copy /dev/null "$floor" copy "$h" report.bytes copy.rpt
  cmp -s ours.rpt copy.rpt || echo "  (report: the outputs differ!)"
  rm -f ours.rpt copy.rpt report.bytes
  [ "$entries" = 10000 ] && small=$time_ours
done
exponent "report both x 3" "$small" "$time_ours" "$start"
