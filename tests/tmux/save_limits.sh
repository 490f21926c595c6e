#!/usr/bin/env bash
# A save under a file size limit on a real terminal: the business hours save fails with its
# message instead of ending the console, and leaves no file and no temporary file behind; then
# SIGUSR1 from outside ends the console with the terminal given back as it was.
source "$(dirname "$0")/lib.sh"
console=$1
site=$TMUX_WORK/demo
make_site "$site"

# ulimit -f 0: not one byte may be written to a regular file.
printf '#!/bin/sh\nulimit -f 0\nexec %q\n' "$console" >"$TMUX_WORK/console-limited.sh"
chmod +x "$TMUX_WORK/console-limited.sh"
tmux_start "$site/site" "$TMUX_WORK/console-limited.sh" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
send Down Down Enter
wait_for "Expected Response Time When Network Personnel Are Off-Site (hours)"
type_text "Acme Freight"
send Enter
send Escape
wait_for "Save Changes ?"
send Enter
wait_for "Could Not Create Config File"
send Escape
wait_gone "Could Not Create Config File"
wait_for "Available Topics"
leftover=$(ls -A "$site/site")
[ -z "$leftover" ] || fail "the failed save left '$leftover' in the site folder"

pane=$(tmux_cmd list-panes -t main -F '#{pane_pid}')
pid=$(ps -o pid= --ppid "$pane" | head -n1 | tr -d ' ')
kill -USR1 "$pid"
got=$(wait_exit)
[ "$got" = "138 same" ] || fail "expected '138 same' after SIGUSR1, got '$got'"
wait_for "VIGILOR_STATUS=138"
echo "save_limits: ok"
