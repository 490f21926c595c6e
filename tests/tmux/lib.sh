#!/usr/bin/env bash
# Real-terminal test helpers: run the console in a detached tmux session of 80x25 and wait for
# what the screen shows. Nothing here sleeps a fixed time to let the console catch up: every wait
# polls the screen until the expected text appears or a generous timeout runs out.
#
#   source "$(dirname "$0")/lib.sh"
#   tmux_start "$site_dir" "$console" [env assignments...]
#   wait_for "Available Topics"
#   send Escape; wait_for "Exit ABEND History Viewer"; send Enter
#   status=$(wait_exit)
set -euo pipefail

TMUX_SOCKET="vigilor-test-$$-$RANDOM"
TMUX_TIMEOUT=${TMUX_TIMEOUT:-60}
TMUX_WORK=$(mktemp -d)
TMUX_COLS=${TMUX_COLS:-80}
TMUX_ROWS=${TMUX_ROWS:-25}

printf 'set -g status off\nset -g default-terminal "tmux-256color"\nset -g escape-time 0\n' >"$TMUX_WORK/tmux.conf"
tmux_cmd() { tmux -u -L "$TMUX_SOCKET" -f "$TMUX_WORK/tmux.conf" "$@"; }

tmux_cleanup() {
  tmux_cmd kill-server >/dev/null 2>&1 || true
  rm -rf "$TMUX_WORK"
}
trap tmux_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "---- screen ----" >&2
  screen_text >&2 || true
  echo "----------------" >&2
  exit 1
}

# tmux_start DIR COMMAND [VAR=VALUE...]: runs COMMAND in DIR; when it ends the pane prints
# VIGILOR_STATUS=<exit status> and whether the terminal modes came back as they were.
tmux_start() {
  local dir=$1 cmd=$2
  shift 2
  local envs=("LANG=C.UTF-8" "LC_ALL=C.UTF-8" "TZ=${TZ:-UTC}" "$@")
  cat >"$TMUX_WORK/run.sh" <<RUN
#!/usr/bin/env bash
cd $(printf '%q' "$dir")
before=\$(stty -g)
env $(printf '%q ' "${envs[@]}") $(printf '%q' "$cmd")
status=\$?
after=\$(stty -g)
[ "\$before" = "\$after" ] && modes=same || modes=changed
printf '\nVIGILOR_STATUS=%s TTY=%s\n' "\$status" "\$modes"
echo "\$status \$modes" > $(printf '%q' "$TMUX_WORK/status.new")
mv $(printf '%q' "$TMUX_WORK/status.new") $(printf '%q' "$TMUX_WORK/status")
exec sleep 3600
RUN
  chmod +x "$TMUX_WORK/run.sh"
  # A status left by an earlier run must not be read as this run's.
  rm -f "$TMUX_WORK/status"
  tmux_cmd new-session -d -s main -x "$TMUX_COLS" -y "$TMUX_ROWS" "$TMUX_WORK/run.sh"
}

screen_text() { tmux_cmd capture-pane -p -t main; }

# wait_for TEXT [SECONDS]: until TEXT (fixed string) is on the screen.
wait_for() {
  local text=$1 limit=${2:-$TMUX_TIMEOUT}
  local deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for: $text"
}

# wait_gone TEXT [SECONDS]: until TEXT is no longer on the screen.
wait_gone() {
  local text=$1 limit=${2:-$TMUX_TIMEOUT}
  local deadline=$((SECONDS + limit))
  while ((SECONDS < deadline)); do
    if ! screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for this to go: $text"
}

# send KEY...: tmux key names (Enter, Escape, F1, Up, Down, BTab...) or literal text with -l.
send() { tmux_cmd send-keys -t main "$@"; }
type_text() { tmux_cmd send-keys -t main -l -- "$1"; }

# wait_exit: waits for the console to end; prints "<status> <same|changed>".
wait_exit() {
  local deadline=$((SECONDS + TMUX_TIMEOUT))
  while ((SECONDS < deadline)); do
    if [ -s "$TMUX_WORK/status" ]; then
      cat "$TMUX_WORK/status"
      return 0
    fi
    sleep 0.05
  done
  fail "the console did not exit"
}

# expect_exit STATUS: the console ended with STATUS and left the terminal modes as it found them.
expect_exit() {
  local want=$1 got
  got=$(wait_exit)
  [ "$got" = "$want same" ] || fail "expected exit '$want same', got '$got'"
  # The alternate screen is left: the shell's own output is visible again.
  wait_for "VIGILOR_STATUS=$want"
}

# exit_from_menu: from the main menu, out through the exit question with status 0.
exit_from_menu() {
  wait_for "Available Topics"
  send Escape
  wait_for "Exit ABEND History Viewer ?"
  send Enter
  expect_exit 0
}

# make_demo_site DIR BUILD: a site folder with the demo histories on its SYS volume (ABEND.HST,
# and FLEET.HST with recurring faults) and the demo site files (VIGILOR.CFG, VIGILOR.CST) in
# site/.
make_demo_site() {
  make_site "$1"
  "$2/tools/mkdemo_history" "$1/sys/VIGILOR/ABEND.HST" || fail "mkdemo_history failed"
  "$2/tools/mkdemo_history" --repeats "$1/sys/VIGILOR/FLEET.HST" || fail "mkdemo_history failed"
  "$2/tools/mkdemo_site" "$1/site" || fail "mkdemo_site failed"
}

# make_site DIR: an empty site folder with a SYS volume (VIGILOR/ and SYSTEM/).
make_site() {
  local dir=$1
  mkdir -p "$dir/sys/VIGILOR" "$dir/sys/SYSTEM" "$dir/site"
}
