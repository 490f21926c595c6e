#!/usr/bin/env bash
# The kit on a real terminal: the Esc fallbacks for F1 and Alt+F10, a resize, the colours
# left out under NO_COLOR, and the terminal given back after SIGTERM and after a read error.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$(mktemp -d)
trap 'tmux_cleanup; rm -rf "$site"' EXIT
make_site "$site"
help=$(find "$build" -name VIGILOR.HLP -print -quit)
[ -n "$help" ] || fail "no VIGILOR.HLP in the build tree"
cp "$help" "$site/site/"

# The console's pid: the pane's shell runs it as its only child.
console_pid() {
  local pane
  pane=$(tmux_cmd list-panes -t main -F '#{pane_pid}')
  ps -o pid= --ppid "$pane" | head -n1 | tr -d ' '
}

# A fresh tmux server for the next run of the console.
next_session() {
  local conf=$TMUX_WORK/tmux.conf saved
  saved=$(cat "$conf")
  tmux_cleanup
  TMUX_WORK=$(mktemp -d)
  TMUX_SOCKET="vigilor-test-$$-$RANDOM"
  printf '%s\n' "$saved" >"$TMUX_WORK/tmux.conf"
}

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
# Esc followed at once by a digit is the F-key: Esc 1 is F1.
send Escape 1
wait_for "The Vigilor console configures"
send Escape
wait_gone "The Vigilor console configures"
# A larger terminal shows the same 80x25 screen, drawn again.
tmux_cmd resize-window -t main -x 100 -y 30
# Waited for, not read once: the redraw starts by clearing the screen, and a look at that moment
# would find no header.
wait_for "Setup Pager Options"
wait_for "Vigilor Console  v5.10"
# The terminal drops the rows a smaller size cuts off: the key-help line on the bottom row
# comes back only when the console draws the screen again after the resize.
tmux_cmd resize-window -t main -x 60 -y 20
wait_gone "ESC-Exit"
tmux_cmd resize-window -t main -x 80 -y 25
wait_for "ESC-Exit"
wait_for "Available Topics"
# Esc Esc 0 is Alt+F10: the kit's own exit question, from any screen.
send Down
send Escape Escape 0
wait_for "Exit VIGILOR ?"
send Enter
expect_exit 0

# Without colours: no colour codes at all in what the terminal shows.
next_session
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "NO_COLOR=1"
wait_for "Available Topics"
if tmux_cmd capture-pane -p -e -t main | grep -qE $'\e\\[[0-9;]*(3[0-7]|4[0-7]|38;5|48;5)[;m]'; then
  fail "colours drawn under NO_COLOR"
fi
# SIGTERM: the terminal comes back as it was before the console ends.
kill -TERM "$(console_pid)"
got=$(wait_exit)
[ "$got" = "143 same" ] || fail "expected '143 same' after SIGTERM, got '$got'"
wait_for "VIGILOR_STATUS=143"

# A crash signal gives the terminal back too.
next_session
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
kill -SEGV "$(console_pid)"
got=$(wait_exit)
[ "${got#* }" = "same" ] && [ "${got% *}" != 0 ] || fail "expected a failure status and the terminal as it was after SIGSEGV, got '$got'"
# Started with SIGHUP ignored (as under nohup), the console keeps it ignored and its screen with
# it: the terminal stays in the console's own modes.
next_session
printf '#!/bin/sh\ntrap "" HUP\nexec %q\n' "$console" >"$TMUX_WORK/console-nohup.sh"
chmod +x "$TMUX_WORK/console-nohup.sh"
tmux_start "$site/site" "$TMUX_WORK/console-nohup.sh" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
kill -HUP "$(console_pid)"
# A key after the signal: once it is answered, the signal has been dealt with.
send Enter
wait_for "Enter History File Name"
tty=$(tmux_cmd display-message -p -t main '#{pane_tty}')
stty -F "$tty" -a | grep -qw -- -icanon || fail "the terminal modes were given back after an ignored SIGHUP"
send Escape
wait_gone "Enter History File Name"
send Escape
wait_for "Exit ABEND History Viewer ?"
send Enter
expect_exit 0

# A terminal that can no longer be read (EIO: here the console is moved to a background process
# group with SIGTTIN ignored) ends the console as a hangup does, with 129, and the terminal modes
# come back. Before the key the console has the terminal in its own modes.
next_session
printf '#!/usr/bin/env bash\nset -m\ntrap "" TTIN TTOU\n%q &\nwait $!\n' "$console" >"$TMUX_WORK/console-bg.sh"
chmod +x "$TMUX_WORK/console-bg.sh"
tmux_start "$site/site" "$TMUX_WORK/console-bg.sh" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
tty=$(tmux_cmd display-message -p -t main '#{pane_tty}')
stty -F "$tty" -a | grep -qw -- -icanon || fail "the console did not take the terminal"
send Down
expect_exit 129
echo "kit: ok"
