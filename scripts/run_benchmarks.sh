#!/usr/bin/env bash
# Runs every benchmark of a bench build tree and prints its figures. Benchmarks never gate.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
console=$build/shell/vigilor
for script in "$root"/bench/*.sh; do
  [ "$(basename "$script")" = lib.sh ] && continue  # what the scripts source
  echo "== $(basename "$script" .sh)"
  bash "$script" "$build" "$console" || echo "(benchmark $(basename "$script") failed)"
done
shopt -s nullglob
for exe in "$build"/bench/*_bench; do
  [ "$(basename "$exe")" = pty_bench ] && continue
  echo "== $(basename "$exe")"
  flags=(--benchmark_counters_tabular=true)
  # The listing walk takes milliseconds: repeat it, interleaved, and report the medians.
  [ "$(basename "$exe")" = history_bench ] && flags+=(--benchmark_repetitions=8
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
  "$exe" "${flags[@]}" || echo "(benchmark $(basename "$exe") failed)"
done
