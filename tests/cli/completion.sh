#!/usr/bin/env bash
# The bash completion of vigilor-report under the real bash-completion framework: loaded by its
# on-demand loader as an installed completion is, and driven as bash's programmable completion
# drives it (COMP_LINE, COMP_POINT, COMP_WORDS, COMP_CWORD in; COMPREPLY out). Every command's
# options are checked against its --help, so an option added to the program and not to the
# completion fails here.
set -uo pipefail
tool=$(realpath "$1")
script=$(realpath "$2")
mkdemo=$3
framework=/usr/share/bash-completion/bash_completion
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

bash -n "$script" || fail "bash -n"
[ -r "$framework" ] || {
  echo "completion: $framework is missing (Debian package bash-completion)" >&2
  exit 1
}

mkdir -p "$work/bin" "$work/user/completions"
ln -s "$tool" "$work/bin/vigilor-report"
cp "$script" "$work/user/completions/vigilor-report"
"$mkdemo" "$work/ABEND.HST" >/dev/null
export PATH="$work/bin:$PATH"
cd "$work" || exit 1

# shellcheck source=/dev/null
source "$framework"
# The framework finds the completion where it is installed, the first time it is needed.
export BASH_COMPLETION_USER_DIR=$work/user
__load_completion vigilor-report || fail "the framework does not load the completion"
complete -p vigilor-report 2>/dev/null | grep -q -- '-F _vigilor_report' || fail "not registered"

# complete_words WORDS...: COMPREPLY for the line of these words, the last being completed, one
# candidate a line, sorted.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _vigilor_report vigilor-report "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" \
    2>/dev/null
  ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
}
complete_line() { complete_words "$@" | paste -sd' '; }

expect() {  # expect "EXPECTED" WORDS...
  local want=$1
  shift
  local got
  got=$(complete_line "$@")
  [ "$got" = "$want" ] || fail "$* -> '$got', expected '$want'"
}

# The long options of a --help text's option lines ("  -S,--since DATE   ..."), sorted.
help_options() {
  awk '/^  -/ { print $1 }' | tr ',' '\n' | grep '^--' | sort -u
}
# The commands of the top --help.
help_commands() {
  awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'
}

common=$(vigilor-report --help | help_options)
commands=$(vigilor-report --help | help_commands)
[ -n "$commands" ] || fail "no commands in --help"
[ "$(complete_words vigilor-report "")" = "$(printf '%s\n' $commands $common | sort)" ] ||
  fail "the commands and common options differ from --help"
for command in $commands; do
  # A command takes its own options and the common ones after it.
  want=$( (vigilor-report "$command" --help | help_options; printf '%s\n' $common) | sort -u)
  got=$(complete_words vigilor-report "$command" --)
  [ "$got" = "$want" ] ||
    fail "$command --: $(diff <(echo "$want") <(echo "$got") | grep '^[<>]' | paste -sd' ')"
done

expect "availability" vigilor-report av
expect "list" vigilor-report --now today li
expect "metrics" vigilor-report m
expect "info" vigilor-report in
expect "--since --site --skip-unreadable --slo" vigilor-report availability --s
expect "csv" vigilor-report list --format c
expect "text" vigilor-report availability --format t
expect "json jsonl" vigilor-report list --format j
expect "json" vigilor-report availability --format j
expect "json text" vigilor-report info --format ""
expect "json text" vigilor-report info --format=
expect "both cost technical" vigilor-report report --option ""
expect "day month week" vigilor-report availability --by ""
expect "lf" vigilor-report report --eol l
expect "groups" vigilor-report g
expect "cost count first last" vigilor-report groups --sort ""
expect "--group" vigilor-report list --gro
expect "--grep --group" vigilor-report info --gr
# -n takes N or nothing: a number is not guessed, an option may follow at once.
expect "" vigilor-report info -n ""
expect "--format" vigilor-report info -n --for
expect "--count" vigilor-report list --lines --cou
# The ids come from the groups of the history named on the line.
[ "$(complete_line vigilor-report --history "$work/ABEND.HST" list --group "" | wc -w)" -eq \
  "$(vigilor-report --history "$work/ABEND.HST" groups --count)" ] || fail "list --group ids"
expect "d674d78562e9" vigilor-report --history "$work/ABEND.HST" list --group d67
expect "d674d78562e9" vigilor-report --history "$work/ABEND.HST" info --group d67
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

# Files (a name with blanks, which only readline's own dequoting completes, is checked in the
# terminal by completion_terminal.sh): --history never offers the console's own site files.
mkdir -p "$work/site"
touch "$work/site/old.hst" "$work/site/VIGILOR.CFG" "$work/site/vigilor.cst" "$work/site/ABEND.HST"
expect "site/ABEND.HST site/old.hst" vigilor-report list --history site/
expect "site/old.hst" vigilor-report --history=site/o
expect "site/VIGILOR.CFG" vigilor-report report --option both --output site/V
expect "site" vigilor-report metrics --site sit
expect "site" vigilor-report --histories sit
# The printer is an output of report only.
expect "LPT1" vigilor-report report --output LP
expect "" vigilor-report list --output LP

# Screen names: those of the entry the line chooses, through screen --list with the line's
# history, escaped so that a name with blanks is one word.
h=$work/ABEND.HST
want=$(vigilor-report --history "$h" screen 11 --list | while IFS= read -r n; do printf '%q\n' "$n"; done | sort)
[ -n "$want" ] || fail "screen --list gave no names"
[ "$(complete_words vigilor-report --history "$h" screen 11 --name "")" = "$want" ] ||
  fail "screen 11 --name"
expect "Monitor\\ Screen" vigilor-report --history "$h" screen 11 --name mon
expect "Monitor\\ Screen" vigilor-report screen 11 --ansi --history "$h" --name "Mon"
expect "Print\\ Server\\ Console" vigilor-report --history "$h" screen --server ACCT_FS1 --name P
expect "" vigilor-report --history "$work/none" screen 11 --name ""

[ "$failures" -eq 0 ] && echo "completion: ok"
exit $((failures > 0))
