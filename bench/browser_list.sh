#!/usr/bin/env bash
# The console's history list on an 80x25 pty, as the tmux tests drive it: the time from Enter at
# the history file prompt to the list's first complete frame (its title and its status "N
# entries"), against the bare walk of the same history in 1 MiB blocks (bench/true_floor.c
# walk-blocks), interleaved, medians of RUNS; and the console's resident memory with the frame
# shown, above that with an empty history, per entry.
#   browser_list.sh BUILD_DIR CONSOLE
#   BROWSER_ENTRIES=1000000 (of one saved screen each, about 4.8 GB) RUNS=5
# The history is the one browser_bench keeps in the build tree (made on first use). It reports
# and never fails on a figure.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(cd "$1" && pwd)
console=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
runs=${RUNS:-5}
entries=${BROWSER_ENTRIES:-1000000}
pty=$build/bench/pty_bench
floor=$build/bench/list_floor
true_floor=$build/bench/true_floor
mkhistory=$build/tools/mkdemo_history
history=$build/bench/history_${entries}_1.hst
want=$((entries * (740 + 4080)))
if [ ! -e "$history" ] || [ "$(stat -c %s "$history")" != "$want" ]; then
  "$mkhistory" --bench "$entries" 1 "$history"
fi
work=$(mktemp -d -p "$build" browser_list.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/full/VIGILOR" "$work/empty/VIGILOR"
ln -s "$history" "$work/full/VIGILOR/ABEND.HST"
: >"$work/empty/VIGILOR/ABEND.HST"
export TZ=Europe/Berlin LC_ALL=C
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $entries entries x 1 screen"

# The menu, Enter; the prompt with the default history, Enter; the list's frame: "ms rss hwm".
open_list() {  # open_list VOLUME STATUS
  VIGILOR_VOLUME_SYS=$1 "$pty" keys 1 "View ABEND History Database" '\r' \
    "Enter History File Name" '\r' "Recorded ABEND Entries| $2 " -- "$console"
}

cat "$history" >/dev/null  # in the page cache for both
cd "$work"
: >walk.times
: >list.times
: >empty.times
for _ in $(seq "$runs"); do
  "$floor" measure /dev/null -- "$true_floor" walk-blocks "$history" | awk '{ print $1 * 1000 }' \
    >>walk.times
  open_list "$work/full" "$entries entries" >>list.times
  open_list "$work/empty" "0 entries" >>empty.times
done
walk_ms=$(median <walk.times)
list_ms=$(cut -d' ' -f1 list.times | median)
rss=$(cut -d' ' -f2 list.times | median)
hwm=$(cut -d' ' -f3 list.times | median)
empty_rss=$(cut -d' ' -f2 empty.times | median)
awk -v l="$list_ms" -v w="$walk_ms" -v r="$rss" -v h="$hwm" -v e="$empty_rss" -v n="$entries" \
  'BEGIN {
    printf "Enter -> list frame: %.0f ms; block walk %.0f ms; ratio %.2fx\n", l, w, l / w
    printf "RSS with the list %.1f MB (peak %.1f MB), empty list %.1f MB: %.1f bytes per entry above it\n",
      r / 1024, h / 1024, e / 1024, (r - e) * 1024 / n
  }'
