#!/usr/bin/env bash
# The console's history list while the server module appends: the time from an append to the
# bottom frame's "1 new" on the terminal, by inotify, by the poll alone and by an open each
# second (VIGILOR_FOLLOW_POLL=1 and =reopen), the median of 9 appends spread over the second,
# against the append tool's own time measured around the same appends (by inotify the news is
# on the terminal before the tool has ended); and the processor time the console takes over 60 s
# with the list open and waiting, by inotify and by the poll alone, against the same console
# waiting in its main menu (its header's clock alone) over the same 60 s. It reports and never
# fails on a figure.
#   browser_watch.sh BUILD_DIR CONSOLE
#   BROWSER_IDLE_SECONDS=60 (smaller for a quick look)
set -uo pipefail
build=$(cd "$1" && pwd)
console=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
pty=$build/bench/pty_bench
mkhistory=$build/tools/mkdemo_history
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg)"
mkdir -p "$work/sys/VIGILOR" "$work/site"
h=$work/sys/VIGILOR/ABEND.HST
"$build/tools/mkdemo_site" "$work/site" >/dev/null
cd "$work/site"

# The list opened on the demo history (Enter, Enter), then each append counted ("1 new") and
# read by Ctrl+R before the next.
measure() {  # measure POLL_MODE LABEL
  "$mkhistory" "$h"
  local figures
  figures=$(VIGILOR_FOLLOW_POLL=$1 VIGILOR_VOLUME_SYS=$work/sys \
    PTY_BENCH_KEYS='\r\r' PTY_BENCH_READY="Recorded ABEND Entries" \
    PTY_BENCH_APPEND="'$mkhistory' --append BENCH \$((900000000 + I)) '$h'" \
    PTY_BENCH_SEEN="1 new" PTY_BENCH_AFTER=$'\x12' \
    "$pty" watch 9 "Available Topics" -- "$console") || { echo "latency $2: not measured"; return; }
  awk -v l="${figures% *}" -v o="${figures#* }" -v m="$2" 'BEGIN {
    printf "latency %s: median %.1f ms from the append to \"1 new\" on the terminal (the append itself %.1f ms, x%.1f)\n",
      m, l, o, l / o }'
}
measure "" "by inotify (target under 100 ms)"
measure 1 "by the poll alone (target under 1500 ms)"
measure reopen "opening the file each second, as on a network volume (target under 1500 ms)"

# --- Idle: the list open and nothing appended, side by side with the main menu.
idle_seconds=${BROWSER_IDLE_SECONDS:-60}
"$mkhistory" "$h"
idle() {  # idle POLL_MODE KEYS READY OUT
  VIGILOR_FOLLOW_POLL=$1 VIGILOR_VOLUME_SYS=$work/sys PTY_BENCH_KEYS=$2 PTY_BENCH_READY=$3 \
    "$pty" idle "$idle_seconds" "Available Topics" -- "$console" >"$4" 2>/dev/null
}
idle "" '\r\r' "Recorded ABEND Entries" "$work/idle.inotify" &
a=$!
idle 1 '\r\r' "Recorded ABEND Entries" "$work/idle.poll" &
b=$!
idle "" "" "Available Topics" "$work/idle.menu" &
c=$!
wait "$a" "$b" "$c"
awk -v i="$(cat "$work/idle.inotify")" -v p="$(cat "$work/idle.poll")" \
  -v m="$(cat "$work/idle.menu")" -v s="$idle_seconds" 'BEGIN {
  printf "idle %d s: the list open %.4f s of CPU by inotify, %.4f s by the poll alone; the main menu %.4f s (x%.2f, x%.2f)\n",
    s, i, p, m, (m > 0 ? i / m : 0), (m > 0 ? p / m : 0) }'
