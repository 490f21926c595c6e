#!/usr/bin/env bash
# Start-up to the first complete frame of the main menu (median of RUNS), and bytes written per
# highlight move in the menu, side by side with `dialog --menu` showing the same five entries.
set -euo pipefail
build=$1
console=$2
runs=${RUNS:-21}
pty=$build/bench/pty_bench
entries=("View ABEND History Database" "Manage Cost Reporting Catagories" "Define Business Hours"
         "Set Vigilor Unload Password" "Setup Pager Options")
markers=$(IFS='|'; echo "${entries[*]}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sys"
cd "$work"
dialog_cmd=(dialog --title "Available Topics" --menu "" 11 42 5)
for i in "${!entries[@]}"; do dialog_cmd+=("$((i + 1))" "${entries[$i]}"); done

v_start=$(VIGILOR_VOLUME_SYS=$work/sys "$pty" startup "$runs" "$markers" -- "$console")
d_start=$("$pty" startup "$runs" "$markers" -- "${dialog_cmd[@]}")
v_move=$(VIGILOR_VOLUME_SYS=$work/sys "$pty" move 16 "$markers" -- "$console")
d_move=$("$pty" move 16 "$markers" -- "${dialog_cmd[@]}")
ratio=$(awk -v a="$v_start" -v b="$d_start" 'BEGIN { printf "%.2f", a / b }')
echo "startup: vigilor ${v_start} ms, dialog ${d_start} ms (median of $runs), ratio ${ratio}x"
echo "highlight move: vigilor ${v_move} bytes, dialog ${d_move} bytes (median of 16 moves)"
