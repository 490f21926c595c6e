#!/usr/bin/env bash
# Runs every fuzz target briefly over its seed corpus, all side by side; any crash, leak, hang or
# undefined behaviour fails the run.
#
# The run is repeatable: a fixed seed and a fixed number of inputs per target, so that every
# machine tries the same inputs and a green run here is green everywhere. Finding new faults is
# the job of long runs (FUZZ_SEED=random FUZZ_RUNS=-1 FUZZ_SECONDS=600 scripts/fuzz_smoke.sh ...);
# an input they find goes into the target's seed corpus with the fix. The time limit only guards
# against a machine far slower than expected: it ends a run early, never widens it.
set -euo pipefail
bin_dir=$1
corpus_root=$2
seconds=${FUZZ_SECONDS:-180}
seed=${FUZZ_SEED:-20261223}

# Inputs per target (the seed corpus counts in), five to ten seconds each on one core of a
# current machine.
runs_for() {
  if [ -n "${FUZZ_RUNS:-}" ]; then echo "$FUZZ_RUNS"; return; fi
  case $1 in
    cli_export_fuzz) echo 1500 ;;
    reports_fuzz) echo 3000 ;;
    history_fuzz) echo 4000 ;;
    history_watch_fuzz) echo 2000 ;;
    dates_periods_fuzz) echo 800 ;;
    cli_output_fuzz) echo 4000 ;;
    *) echo 10000 ;;
  esac
}

# Memory per target, in MB. The date options and --by periods get a tight one: their periods are
# made one at a time, so no range of dates may make a run hold more than a small history does
# (ASan's own shadow and quarantine included).
rss_for() {
  case $1 in
    dates_periods_fuzz) echo 256 ;;
    *) echo 2048 ;;
  esac
}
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
  # Compare tracing feeds the mutations with the values compared, pointers among them, which
  # differ from run to run, and rereading the corpus while running depends on the clock; the
  # repeatable run goes without both.
  # An input taking a minute is a hang; a shorter limit took disk stalls of a busy machine for
  # hangs.
  seed_option=()
  [ "$seed" = random ] || seed_option=(-seed="$seed" -use_cmp=0 -reload=0)
  "$target" "${seed_option[@]}" -runs="$(runs_for "$name")" -max_total_time="$seconds" \
    -rss_limit_mb="$(rss_for "$name")" -malloc_limit_mb="$(rss_for "$name")" -timeout=60 \
    -artifact_prefix="$work/$name-" "$work/$name" >"$work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz: $name ok ($(grep -E '^Done [0-9]+ runs' "$work/$name.log" | tail -1);" \
      "$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$work/$name.log" | tail -1))"
  else
    echo "fuzz: $name FAILED"
    tail -40 "$work/$name.log"
    status=1
  fi
done
[ ${#names[@]} -gt 0 ] || { echo "fuzz: no targets in $bin_dir"; exit 1; }
exit $status
