#!/usr/bin/env bash
# The built vigilor-report as a cron job meets it: exit statuses, the streams they use, and a
# full standard output reported as a failure rather than a success.
set -uo pipefail
tool=$1
mkdemo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

check() {  # check EXPECTED_STATUS DESCRIPTION COMMAND...
  local expected=$1 what=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $what: exit $status, expected $expected" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  fi
}

: >"$work/ABEND.HST"
check 0 "list of an empty history" "$tool" --history "$work/ABEND.HST" list --format csv
[ "$(cat "$work/out")" = "$(printf 'index,server,abend_time,abend_time_seconds,restore_time,restore_time_seconds,downtime_seconds,reason,processor_exception,exception_number,error_code,screens,signature\r')" ] ||
  { echo "FAIL: the CSV of an empty history is its header alone" >&2; failures=$((failures + 1)); }
check 2 "no command" "$tool"
grep -q '^usage: vigilor-report' "$work/err" || { echo "FAIL: usage missing" >&2; failures=$((failures + 1)); }
[ -s "$work/out" ] && { echo "FAIL: a usage error wrote to standard output" >&2; failures=$((failures + 1)); }
check 2 "bad format" "$tool" --history "$work/ABEND.HST" list --format xml
check 1 "missing history" "$tool" --history "$work/none" list
grep -q "^vigilor-report: $work/none: No such file or directory$" "$work/err" ||
  { echo "FAIL: missing history message" >&2; cat "$work/err" >&2; failures=$((failures + 1)); }
check 0 "help" "$tool" --help
check 0 "version" "$tool" --version
grep -q '^vigilor-report v' "$work/out" || { echo "FAIL: version text" >&2; failures=$((failures + 1)); }
if [ -w /dev/full ]; then
  "$tool" --history "$work/ABEND.HST" list >/dev/full 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] && grep -q 'standard output' "$work/err" ||
    { echo "FAIL: a full standard output gave exit $status" >&2; failures=$((failures + 1)); }
fi
# A date in none of the forms: exit 2 and one line, no usage.
check 2 "bad date" "$tool" --history "$work/ABEND.HST" list --since "last week"
[ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^vigilor-report: --since: "last week" is not a date' "$work/err" ||
  { echo "FAIL: a bad date is one line" >&2; cat "$work/err" >&2; failures=$((failures + 1)); }
# A missed availability target: exit 3 with the whole output on standard output.
"$mkdemo" "$work/DEMO.HST" >/dev/null
check 3 "missed target" "$tool" --history "$work/DEMO.HST" --now 1996-05-01 availability --slo 99.99
grep -q "missed" "$work/out" && [ ! -s "$work/err" ] ||
  { echo "FAIL: a missed target writes its figures and no message" >&2; failures=$((failures + 1)); }
check 0 "met target" "$tool" --history "$work/DEMO.HST" --now 1996-05-01 availability --slo 99
[ "$failures" -eq 0 ] && echo "exit statuses: ok"
exit $((failures > 0))
