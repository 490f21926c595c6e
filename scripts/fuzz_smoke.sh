#!/usr/bin/env bash
# Runs every fuzz target briefly over its seed corpus, all side by side; any crash, leak, hang or
# undefined behaviour fails the run.
set -euo pipefail
bin_dir=$1
corpus_root=$2
seconds=${FUZZ_SECONDS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
pids=()
names=()
for target in "$bin_dir"/*_fuzz; do
  name=$(basename "$target")
  corpus="$corpus_root/${name%_fuzz}"
  mkdir -p "$work/$name"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work/$name"/ 2>/dev/null || true
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$work/$name-" "$work/$name" >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $name ok ($(grep -E '^Done [0-9]+ runs' "$work/$name.log" | tail -1))"
  else
    echo "fuzz: $name FAILED"
    tail -40 "$work/$name.log"
    status=1
  fi
done
[ ${#names[@]} -gt 0 ] || { echo "fuzz: no targets in $bin_dir"; exit 1; }
exit $status
