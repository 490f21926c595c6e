#!/usr/bin/env bash
# The history browser on a real terminal: the demo history's list, one entry's halt message,
# its registers and a saved screen shown over the whole terminal until a key is pressed.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_site "$site"
"$build/tools/mkdemo_history" "$site/sys/VIGILOR/ABEND.HST" || fail "mkdemo_history failed"

# The demo's times are UTC and the rows below are read in UTC, whatever zone the caller runs in.
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" TZ=UTC
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
wait_for 'SYS:\VIGILOR\ABEND.HST'
send Enter
wait_for "Recorded ABEND Entries"
wait_for "Tue Jan 09, 1996  02:32:07 PM"
wait_for "Page Fault"
wait_for "F3-Report"

# The first entry's options, then its halt message as the server's console showed it.
send Enter
wait_for "Available Options"
wait_for "View Register Contents"
send Enter
wait_for "System halted Tuesday  January 09, 1996   2:32:07 pm"
wait_for "Abend: Page Fault Processor Exception (Error code 00000002)"
send Escape
wait_gone "System halted"

# Its registers.
send Down
send Enter
wait_for "Status Registers At Time Of ABEND"
wait_for "Exception Number     00000014"
send Escape
wait_gone "Status Registers At Time Of ABEND"

# Its saved MONITOR screen over the whole terminal; one key brings the screen list back.
send Down
send Enter
wait_for "Available Screens"
wait_for "System Console"
send Down
send Enter
wait_for "Information For Server ACCT_FS1"
wait_gone "Available Screens"
wait_gone "Vigilor Console"
send Space
wait_for "Available Screens"
wait_gone "Information For Server ACCT_FS1"

send Escape
wait_gone "Available Screens"
send Escape
wait_gone "Available Options"
send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "history: ok"
