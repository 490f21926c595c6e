#!/usr/bin/env bash
# vigilor-report report with each read of the history failing in turn (strace injects EIO into
# the Nth pread of ABEND.HST): every run either fails with exit 1, says why and delivers no file, or delivers
# the whole report, byte for byte that of a run without a failure; never a report that lacks
# what could not be read.
#   report_read_errors.sh VIGILOR_REPORT MKDEMO_HISTORY MKDEMO_SITE
set -uo pipefail
tool=$1 mkhistory=$2 mksite=$3
if ! command -v strace >/dev/null || ! strace -qq -o /dev/null true 2>/dev/null; then
  echo "report_read_errors: strace cannot trace here"
  exit 77
fi
# The leak check cannot run under ptrace.
export ASAN_OPTIONS=detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
"$mkhistory" "$work/ABEND.HST" || fail "mkdemo_history"
mkdir "$work/site" && "$mksite" "$work/site" || fail "mkdemo_site"

# The demo history's entries are small enough for the report's walk to read them in blocks (the
# first entry's record and names before it knows their size, then a block or two); the entries
# of 16 screens (66 KB) of the second history are read a record and a name at a time.
"$mkhistory" --bench 2 16 "$work/LARGE.HST" || fail "mkdemo_history --bench"

sweep() {  # sweep NAME HISTORY LEAST ARGS...: fails each pread of a run of the report in turn
  local name=$1 history=$2 least=$3
  shift 3
  local args=(--history "$history" --now 1996-05-01T08:00 report --site "$work/site" "$@")
  "$tool" "${args[@]}" --output "$work/whole.rpt" || { fail "$name: exit $?"; return; }
  local reads
  reads=$(strace -qq -P "$history" -e trace=pread64 -o /dev/stdout "$tool" "${args[@]}" \
    --output "$work/count.rpt" | grep -c 'pread64(')
  [ "$reads" -ge "$least" ] || fail "$name: only $reads reads"
  local n failed=0
  for ((n = 1; n <= reads + 1; ++n)); do
    rm -f "$work/out.rpt"
    strace -qq -o /dev/null -P "$history" -e trace=pread64 \
      -e inject=pread64:error=EIO:when=$n \
      "$tool" "${args[@]}" --output "$work/out.rpt" 2>"$work/err"
    local status=$?
    if [ "$status" -eq 0 ]; then
      cmp -s "$work/out.rpt" "$work/whole.rpt" || fail "$name: read $n failed, yet a cut report"
    else
      failed=$((failed + 1))
      [ "$status" -eq 1 ] || fail "$name: read $n failed: exit $status"
      grep -q "Input/output error" "$work/err" || fail "$name: read $n failed: $(cat "$work/err")"
      [ -e "$work/out.rpt" ] && fail "$name: read $n failed, yet a file was delivered"
    fi
  done
  [ "$failed" -ge "$reads" ] || fail "$name: $failed of $reads failed reads ended the run"
}
sweep technical "$work/ABEND.HST" 3 --option technical --entries 0-11
sweep both "$work/ABEND.HST" 3 --option both --entries 2,5,9-11
sweep period "$work/ABEND.HST" 3 --option both --since 1996-02-01 --until 1996-03-15
sweep large "$work/LARGE.HST" 30 --option technical --entries 0-1
[ "$failures" -eq 0 ] && echo "report_read_errors: ok"
exit $((failures > 0))
