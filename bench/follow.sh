#!/usr/bin/env bash
# vigilor-report list --follow: the processor time it takes over 60 s of following a history
# that does not change (against tail -F following the same file the same 60 s), the time from an
# append to its printed line with inotify and by the poll alone (against the append's own time),
# and its peak memory after following 100,000 appended entries (against the peak after the
# first 1,000). It reports and never fails on a figure.
#   follow.sh BUILD_DIR [CONSOLE]
#   FOLLOW_IDLE_SECONDS=60 FOLLOW_ENTRIES=100000 (smaller for a quick look)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(cd "$1" && pwd)
tool=$build/cli/vigilor-report
mkhistory=$build/tools/mkdemo_history
idle_seconds=${FOLLOW_IDLE_SECONDS:-60}
entries=${FOLLOW_ENTRIES:-100000}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
export TZ=UTC LC_ALL=C
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"

# Processor seconds a process has used, to the nanosecond where the scheduler's statistics are
# there (user + system ticks otherwise, 10 ms each).
cpu_seconds() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{ printf "%.4f", $1 / 1e9 }' "/proc/$1/schedstat"
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"
  fi
}
now_ns() { date +%s%N; }

h=$work/ABEND.HST
"$mkhistory" "$h"

# --- Idle: nothing changes for the whole time.
"$tool" --history "$h" list -f -n 0 >/dev/null &
follower=$!
pids+=("$follower")
VIGILOR_FOLLOW_POLL=1 "$tool" --history "$h" list -f -n 0 >/dev/null &
poller=$!
pids+=("$poller")
tail -F -n 0 "$h" >/dev/null 2>&1 &
tailer=$!
pids+=("$tailer")
sleep "$idle_seconds"
f=$(cpu_seconds "$follower") p=$(cpu_seconds "$poller") t=$(cpu_seconds "$tailer")
kill "$follower" "$poller" "$tailer"
wait "$follower" "$poller" "$tailer" 2>/dev/null
echo "idle ${idle_seconds} s: follow $f s of CPU (inotify), $p s (poll alone), tail -F $t s" \
  "(target under 0.1 s)"

# --- Latency: an append, then the line it gives.
latency() {  # latency MODE: the median of 9 appends, in ms, and the append's own median
  local mode=$1 fifo=$work/fifo.$1 i t0 t1 line
  mkfifo "$fifo"
  VIGILOR_FOLLOW_POLL=$mode "$tool" --history "$h" list -f -n 0 --no-legend >"$fifo" &
  local pid=$!
  pids+=("$pid")
  exec 3<"$fifo"
  sleep 1.5 # the follower has read the file and waits
  : >"$work/lat.$mode"
  : >"$work/own.$mode"
  for i in 1 2 3 4 5 6 7 8 9; do
    t0=$(now_ns)
    "$mkhistory" --append BENCH "$((900000000 + i))" "$h"
    t1=$(now_ns)
    IFS= read -r -t 10 line <&3 || echo "no line after append $i" >&2
    echo $((($(now_ns) - t0) / 1000)) >>"$work/lat.$mode"
    echo $(((t1 - t0) / 1000)) >>"$work/own.$mode"
    # Spread over the second, so that the poll's phase does not favour one figure.
    sleep "0.$((i * 11 % 10))3"
  done
  exec 3<&-
  kill "$pid"
  wait "$pid" 2>/dev/null
  local l o
  l=$(median <"$work/lat.$mode")
  o=$(median <"$work/own.$mode")
  awk -v l="$l" -v o="$o" -v m="$2" 'BEGIN {
    printf "latency %s: median %.1f ms from the append to the line (the append itself %.1f ms, x%.1f)\n",
      m, l / 1000, o / 1000, l / o }'
}
latency "" "by inotify (target under 100 ms)"
latency 1 "by the poll alone (target under 1500 ms)"
latency reopen "reopening each second (target under 1500 ms)"

# --- Memory: peak resident size after the first 1,000 and after $entries appended entries.
"$mkhistory" --bench 1000 0 "$work/chunk"
"$mkhistory" "$h"
"$tool" --history "$h" list -f -n 0 --format jsonl >"$work/rows" &
pid=$!
pids+=("$pid")
wait_rows() {
  local n=$1 tries=0
  while [ "$(wc -l <"$work/rows")" -lt "$n" ]; do
    tries=$((tries + 1))
    [ "$tries" -gt 6000 ] && { echo "only $(wc -l <"$work/rows") of $n rows" >&2; return 1; }
    sleep 0.1
  done
}
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }
sleep 1
cat "$work/chunk" >>"$h"
wait_rows 1000
first=$(peak_kb "$pid")
for ((i = 1000; i < entries; i += 1000)); do cat "$work/chunk" >>"$h"; done
wait_rows "$entries"
last=$(peak_kb "$pid")
kill "$pid"
wait "$pid" 2>/dev/null
awk -v a="$first" -v b="$last" -v n="$entries" 'BEGIN {
  printf "memory: peak %d KiB after 1,000 entries, %d KiB after %d (x%.2f)\n", a, b, n, b / a }'
