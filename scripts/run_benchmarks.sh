#!/usr/bin/env bash
# Runs every benchmark of a bench build tree and prints its figures. Benchmarks never gate.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
console=$build/shell/vigilor
for script in "$root"/bench/*.sh; do
  echo "== $(basename "$script" .sh)"
  bash "$script" "$build" "$console" || echo "(benchmark $(basename "$script") failed)"
done
shopt -s nullglob
for exe in "$build"/bench/*_bench; do
  [ "$(basename "$exe")" = pty_bench ] && continue
  echo "== $(basename "$exe")"
  "$exe" --benchmark_counters_tabular=true || echo "(benchmark $(basename "$exe") failed)"
done
