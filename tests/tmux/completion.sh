#!/usr/bin/env bash
# vigilor-report's bash completion as a person meets it: an interactive bash at 80x25 with the
# bash-completion framework, which loads the completion on demand from where it is installed,
# and Tab pressed in readline's own line. Names with blanks complete as one word, quoted as the
# line quotes them; --history never offers the console's site files; screen names come escaped.
source "$(dirname "$0")/lib.sh"
build=$2
source_dir=$3
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || fail "$framework is missing (Debian package bash-completion)"

work=$TMUX_WORK/completion
mkdir -p "$work/bin" "$work/user/completions" "$work/site dir" "$work/only"
ln -s "$build/cli/vigilor-report" "$work/bin/vigilor-report"
cp "$source_dir/share/bash-completion/completions/vigilor-report" "$work/user/completions/"
"$build/tools/mkdemo_history" "$work/ABEND.HST" >/dev/null || fail "mkdemo_history failed"
touch "$work/site dir/old history.hst" "$work/only/VIGILOR.CFG" "$work/only/VIGILOR.CST" \
  "$work/only/VIGILOR.HST"
cat >"$work/rc" <<RC
source $framework
export BASH_COMPLETION_USER_DIR=$(printf '%q' "$work/user") PATH=$(printf '%q' "$work/bin"):\$PATH
PS1='ready> '
RC
cat >"$work/shell" <<SH
#!/usr/bin/env bash
exec bash --noprofile --rcfile $(printf '%q' "$work/rc") -i
SH
chmod +x "$work/shell"
tmux_start "$work" "$work/shell"
wait_for "ready>"

# What is typed before Tab, and the line Tab makes of it.
cases=(
  'vigilor-report --history site\ dir/ol' 'vigilor-report --history site\ dir/old\ history.hst'
  'vigilor-report --history "site dir/ol' 'vigilor-report --history "site dir/old history.hst"'
  'vigilor-report list --history only/V' 'vigilor-report list --history only/VIGILOR.HST'
  'vigilor-report --history ABEND.HST screen 11 --name Mon' 'screen 11 --name Monitor\ Screen'
  'vigilor-report report --option both --output LP' 'report --option both --output LPT1'
  'vigilor-report inf' 'vigilor-report info'
  'vigilor-report info --for' 'vigilor-report info --format'
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  type_text "${cases[i]}"
  send Tab
  wait_for "${cases[i + 1]}"
  send C-u
  wait_for "ready>"
  wait_gone "${cases[i]}"
done
echo "completion in the terminal: ok"
