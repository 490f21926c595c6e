#!/usr/bin/env bash
# Start-up to the first complete frame of the main menu, and bytes written per highlight move in
# the menu, side by side with `dialog --menu` showing the same five entries on the same 80x25
# pty. The start-ups are interleaved (one of each per round, the order alternating), RUNS rounds;
# the medians of each, and the median of the rounds' ratios, which a change of the machine's
# load between rounds moves less. Both run on one core (STARTUP_CPU, the last one unless set),
# with the measuring program and the pty's kernel work: a start-up of two milliseconds is
# otherwise mostly the time other cores take to wake up and hand over.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
build=$(cd "$1" && pwd)
console=$2
runs=${RUNS:-41}
pty=$build/bench/pty_bench
cpu=${STARTUP_CPU:-$(($(nproc) - 1))}
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpu")
entries=("View ABEND History Database" "Manage Cost Reporting Catagories" "Define Business Hours"
         "Set Vigilor Unload Password" "Setup Pager Options")
markers=$(IFS='|'; echo "${entries[*]}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sys"
cd "$work"
dialog_cmd=(dialog --title "Available Topics" --menu "" 11 42 5)
for i in "${!entries[@]}"; do dialog_cmd+=("$((i + 1))" "${entries[$i]}"); done

vigilor_once() { VIGILOR_VOLUME_SYS=$work/sys "${pin[@]}" "$pty" startup 1 "$markers" -- "$console"; }
dialog_once() { "${pin[@]}" "$pty" startup 1 "$markers" -- "${dialog_cmd[@]}"; }

# One of each first, unmeasured: the page cache holds both programs and their libraries.
vigilor_once >/dev/null
dialog_once >/dev/null
: >rounds.txt
for round in $(seq "$runs"); do
  if [ $((round % 2)) -eq 1 ]; then
    v=$(vigilor_once)
    d=$(dialog_once)
  else
    d=$(dialog_once)
    v=$(vigilor_once)
  fi
  echo "$v $d" >>rounds.txt
done
v_start=$(cut -d' ' -f1 rounds.txt | median)
d_start=$(cut -d' ' -f2 rounds.txt | median)
r_round=$(awk '{ printf "%.4f\n", $1 / $2 }' rounds.txt | median)
v_move=$(VIGILOR_VOLUME_SYS=$work/sys "$pty" move 16 "$markers" -- "$console")
d_move=$("$pty" move 16 "$markers" -- "${dialog_cmd[@]}")
ratio=$(awk -v a="$v_start" -v b="$d_start" 'BEGIN { printf "%.2f", a / b }')
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $runs interleaved rounds${pin:+ on core $cpu}"
echo "startup: vigilor ${v_start} ms, dialog ${d_start} ms (medians), ratio ${ratio}x;" \
  "median of the rounds' ratios $(awk -v r="$r_round" 'BEGIN { printf "%.2f", r }')x"
echo "highlight move: vigilor ${v_move} bytes, dialog ${d_move} bytes (median of 16 moves)"
