#!/usr/bin/env bash
# Runs every fuzz target briefly over its seed corpus; any crash fails the run.
set -euo pipefail
bin_dir=$1
corpus_root=$2
seconds=${FUZZ_SECONDS:-10}
status=0
shopt -s nullglob
for target in "$bin_dir"/*_fuzz; do
  name=$(basename "$target")
  corpus="$corpus_root/${name%_fuzz}"
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 "$work" >"$work.log" 2>&1; then
    echo "fuzz: $name ok ($(grep -E '^Done [0-9]+ runs' "$work.log" | tail -1))"
  else
    echo "fuzz: $name FAILED"; tail -40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
