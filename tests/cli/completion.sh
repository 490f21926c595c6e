#!/usr/bin/env bash
# The bash completion of vigilor-report: its syntax, and one round of completions as bash's
# programmable completion asks for them (COMP_WORDS / COMP_CWORD in, COMPREPLY out).
set -uo pipefail
tool=$(realpath "$1")
script=$2
mkdemo=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

bash -n "$script" || fail "bash -n"

mkdir -p "$work/bin"
ln -s "$tool" "$work/bin/vigilor-report"
"$mkdemo" "$work/ABEND.HST" >/dev/null
export PATH="$work/bin:$PATH"
source "$script"
complete -p vigilor-report | grep -q -- '-F _vigilor_report' || fail "not registered"

# complete WORDS...: the words of the line, the last being the one completed.
complete_line() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vigilor_report vigilor-report "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' '
}

expect() {  # expect "EXPECTED" WORDS...
  local want=$1
  shift
  local got
  got=$(complete_line "$@")
  [ "$got" = "$want" ] || fail "$* -> '$got', expected '$want'"
}

expect "availability" vigilor-report av
expect "list" vigilor-report --now today li
expect "metrics" vigilor-report m
expect "--since --site --skip-unreadable --slo" vigilor-report availability --s
expect "csv" vigilor-report list --format c
expect "text" vigilor-report availability --format t
expect "json jsonl" vigilor-report list --format j
expect "json" vigilor-report availability --format j
expect "both cost technical" vigilor-report report --option ""
expect "day month week" vigilor-report availability --by ""
expect "lf" vigilor-report report --eol l
expect "groups" vigilor-report g
expect "cost count first last" vigilor-report groups --sort ""
expect "--group" vigilor-report list --gro
# The ids come from the groups of the history named on the line.
[ "$(complete_line vigilor-report --history "$work/ABEND.HST" list --group "" | wc -w)" -eq \
  "$(vigilor-report --history "$work/ABEND.HST" groups --count)" ] || fail "list --group ids"
expect "d674d78562e9" vigilor-report --history "$work/ABEND.HST" list --group d67
# The server names come from the history named on the line, however far back it stands.
expect "ACCT_FS1 ENG_FS2" vigilor-report --history "$work/ABEND.HST" list --server ""
expect "ENG_FS2" vigilor-report list --history "$work/ABEND.HST" --since -7d --server E
expect "" vigilor-report --history "$work/none" list --server ""
# With several histories the CSV has a file column first; names with a comma come quoted.
mkdir -p "$work/fleet/a/VIGILOR"
cp "$work/ABEND.HST" "$work/fleet/a/VIGILOR/ABEND.HST"
expect "ACCT_FS1 ENG_FS2" vigilor-report --histories "$work/fleet" --history "$work/ABEND.HST" list --server ""
[ "$(_vigilor_report_csv_fields 'server,"a,""b""",c' | paste -sd'|')" = 'server|a,"b"|c' ] ||
  fail "CSV fields of a quoted name"

[ "$failures" -eq 0 ] && echo "completion: ok"
exit $((failures > 0))
