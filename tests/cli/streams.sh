#!/usr/bin/env bash
# The built vigilor-report writing to real descriptors: the demo history's outputs byte for byte
# against their golden files, on standard output and through --output; a full device, a closed
# pipe, a file-size limit, a failed read and a fatal signal, each ending the run without a
# partial output file or a temporary file left behind.
#   streams.sh VIGILOR_REPORT MKDEMO_HISTORY MKDEMO_SITE GOLDEN_DIR
set -uo pipefail
tool=$1 mkhistory=$2 mksite=$3 golden=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$mkhistory" "$work/ABEND.HST" || fail "mkdemo_history"
mkdir "$work/site" && "$mksite" "$work/site" || fail "mkdemo_site"
now=1996-05-01T08:00
run() { "$tool" --history "$work/ABEND.HST" --now "$now" "$@"; }

# Every case twice: to standard output, and to a file that held something longer before.
same_bytes() {  # same_bytes GOLDEN ARGS...
  local name=$1
  shift
  run "$@" >"$work/out" 2>"$work/err" || fail "$name: exit $? $(cat "$work/err")"
  cmp -s "$work/out" "$golden/$name" || fail "$name: standard output differs from its golden file"
  head -c 100000 /dev/zero >"$work/file.out"
  run "$@" --output "$work/file.out" >"$work/out" 2>"$work/err" || fail "$name --output: exit $?"
  cmp -s "$work/file.out" "$golden/$name" || fail "$name: --output differs from its golden file"
  [ -s "$work/out" ] && fail "$name: --output also wrote to standard output"
}
for format in text csv json jsonl; do same_bytes "list.$format" list --format "$format"; done
# The second demo history, whose faults recur: its groups, and the entries of the largest.
"$mkhistory" --repeats "$work/FLEET.HST" || fail "mkdemo_history --repeats"
for format in text json; do
  "$tool" --history "$work/FLEET.HST" --now "$now" groups --format "$format" >"$work/out" ||
    fail "groups --format $format: exit $?"
  cmp -s "$work/out" "$golden/fleet_groups.$format" || fail "fleet_groups.$format differs"
done
"$tool" --history "$work/FLEET.HST" --now "$now" list --group 7df093 --format csv >"$work/out" ||
  fail "list --group: exit $?"
cmp -s "$work/out" "$golden/fleet_page_fault.csv" || fail "fleet_page_fault.csv differs"
now=1996-05-01
for format in text csv json; do same_bytes "availability.$format" availability --format "$format"; done
same_bytes availability_period.json availability --since 1996-02-01 --until 1996-03-31 --format json
now=1996-05-01T08:00
for option in technical cost both; do
  same_bytes "report_$option.txt" report --site "$work/site" --option "$option" --entries 0-11
done
same_bytes report_period.txt report --site "$work/site" --option both --since 1996-02-01 \
  --until 1996-03-15

temporaries() { find "$work" -name '.*.XXXXXX' -o -name '.*.out.*' -o -name '.*.rpt.*' | grep -c .; }

# A full device: exit 1 and one line that says why.
if [ -w /dev/full ]; then
  for command in "list --format csv" "availability" "report --site $work/site --option both --entries 0-11"; do
    # shellcheck disable=SC2086
    run $command >/dev/full 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$command to /dev/full: exit $status"
    [ "$(cat "$work/err")" = "vigilor-report: standard output: No space left on device" ] ||
      fail "$command to /dev/full: $(cat "$work/err")"
  done
fi

# A reader that goes away: exit 1, and not a word (`vigilor-report list | head`). The listing is
# longer than a pipe holds, so writes go on after the reader closed its end.
"$mkhistory" --bench 3000 0 "$work/big.hst" || fail "mkdemo_history --bench"
"$tool" --history "$work/big.hst" list --format json 2>"$work/err" | head -c 1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 1 ] || fail "list into a closed pipe: exit $status"
[ -s "$work/err" ] && fail "list into a closed pipe said: $(cat "$work/err")"

# A write that fails half way (a file-size limit): the old file stays whole, no temporary file.
printf 'old bytes\n' >"$work/kept.out"
for command in "list --format json" "report --site $work/site --option both --entries 0-11"; do
  # shellcheck disable=SC2086
  (ulimit -f 8 && "$tool" --history "$work/big.hst" --now 1996-05-01 $command \
    --output "$work/kept.out") 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] || fail "$command over the size limit: exit $status"
  [ "$(cat "$work/err")" = "vigilor-report: $work/kept.out: File too large" ] ||
    fail "$command over the size limit said: $(cat "$work/err")"
  [ "$(cat "$work/kept.out")" = "old bytes" ] || fail "$command over the size limit changed the file"
  [ "$(temporaries)" -eq 0 ] || fail "$command over the size limit left a temporary file"
done

# A failed read and a fatal signal, injected by strace where it can trace.
if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
  for command in "list --format csv" "report --site $work/site --option both --entries 0-11"; do
    # shellcheck disable=SC2086
    strace -qq -o /dev/null -e trace=pread64 -e inject=pread64:error=EIO:when=5 \
      "$tool" --history "$work/big.hst" --now 1996-05-01 $command --output "$work/read.out" \
      2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "$command with a failed read: exit $status"
    grep -q "Input/output error" "$work/err" || fail "$command with a failed read said: $(cat "$work/err")"
    [ -e "$work/read.out" ] && fail "$command with a failed read delivered a file"
    [ "$(temporaries)" -eq 0 ] || fail "$command with a failed read left a temporary file"
  done
  for signal in TERM HUP INT USR1 ALRM; do
    # In a subshell of its own, whose report of the signal goes nowhere.
    (strace -qq -o /dev/null -e trace=write -e inject=write:signal=SIG$signal:when=1 \
      "$tool" --history "$work/ABEND.HST" --now 1996-05-01 report --site "$work/site" \
      --option both --entries 0-11 --output "$work/signal.rpt") 2>/dev/null
    status=$?
    [ "$status" -gt 128 ] || fail "SIG$signal during the report: exit $status"
    [ -e "$work/signal.rpt" ] && fail "SIG$signal during the report delivered a file"
    [ "$(temporaries)" -eq 0 ] || fail "SIG$signal during the report left a temporary file"
  done
else
  echo "streams: strace cannot trace here; the failed-read and signal cases were not run"
fi

[ "$failures" -eq 0 ] && echo "streams: ok"
exit $((failures > 0))
