#!/usr/bin/env bash
# The history list's ABEND Groups on a real terminal over the demo site's second history, whose
# faults recur: F9 lists the groups, F6 puts the latest first, Enter shows one group's entries
# and the bottom frame names it, F9 and Esc show every entry again.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_demo_site "$site" "$build"

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" TZ=UTC
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
type_text 'SYS:\VIGILOR\FLEET.HST'
send Enter
wait_for "Recorded ABEND Entries"
wait_for " 36 entries "

send F9
wait_for "ABEND Groups"
wait_for " 6 groups, 36 entries "
# The page fault of the worker processes first: 20 on three servers, last on April 29.
wait_for "   20  04/29/96    3  Page Fault at 0x00409C10 in CLIB.NLM"
send F6
wait_for "    1  03/14/96    1  Stack Exception"
first=$(screen_text | grep -nF -- "04/29/96" | head -1 | cut -d: -f1)
second=$(screen_text | grep -nF -- "04/27/96" | head -1 | cut -d: -f1)
[ "$first" -lt "$second" ] || fail "latest first: 04/29 on row $first, 04/27 on row $second"
send F6
wait_for "   20  04/29/96    3  Page Fault"
send Enter
wait_gone "ABEND Groups"
wait_for " 20 of 36 entries, group 7df093 "
wait_gone "General Protection"

# F9 again opens on that group; Esc shows every entry.
send F9
wait_for " 6 groups, 36 entries "
send Escape
wait_gone "ABEND Groups"
wait_for " 36 entries "
wait_for "General Protection"

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "history_groups: ok"
