#!/usr/bin/env bash
# The history list's ABEND Groups on a real terminal over the demo site's second history, whose
# faults recur: F9 lists the groups, F6 puts the latest first, Enter shows one group's entries
# and the bottom frame names it, F9 and Esc show every entry again. F3 in the group list reports
# the highlighted group's entries (here the costliest fault's) and comes back to the list.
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

# F3: the cost analysis of the page faults' 20 entries to a file, then the group list again.
send F3
wait_for "Select Report Option"
wait_for "Cost Analysis Only"
send Down
send Enter
wait_for "Report Output Destination"
send Enter
wait_for "Report Output File Name:"
type_text "GROUP.TXT"
send Enter
wait_for "View Report Output ?"
send Escape
wait_for " 6 groups, 36 entries "
report=$site/site/GROUP.TXT
[ -f "$report" ] || fail "no report file"
grep -qF "Total Abends Logged                    : 20" "$report" || fail "not the group's 20 entries"
# What vigilor-report groups --cost gives the group, class by class.
grep -qF "Actual Cost Of Peak Downtime                                   \$    24865.52" "$report" ||
  fail "peak cost of the group"
grep -qF "Actual Cost Of Non-Peak Downtime                               \$     2135.49" "$report" ||
  fail "non-peak cost of the group"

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
