#!/usr/bin/env bash
# A report sent to "Printer" that lp refuses: the message box says "Could Not Print Report" and,
# on its second line, lp's exit status and the first line of what lp wrote about it.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_demo_site "$site" "$build"
mkdir -p "$TMUX_WORK/bin"
printf '#!/bin/sh\ncat >/dev/null\necho "lp: printer offline" >&2\necho "second line" >&2\nexit 1\n' \
  >"$TMUX_WORK/bin/lp"
chmod +x "$TMUX_WORK/bin/lp"

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "PATH=$TMUX_WORK/bin:$PATH"
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
send Enter
wait_for "Recorded ABEND Entries"
send F3
wait_for "Select Report Option"
send Enter
wait_for "Report Output Destination"
send Down
send Enter
wait_for "Could Not Print Report"
wait_for "lp ended with status 1: lp: printer offline"
# The box's last line is drawn after its text: once it shows, every line of the text is there.
wait_for "Press ESC To Continue"
screen_text | grep -qF "second line" && fail "more than lp's first line is shown"
send Escape
wait_gone "Could Not Print Report"
wait_for "Recorded ABEND Entries"
send Escape
exit_from_menu
echo "printer_refusal: ok"
