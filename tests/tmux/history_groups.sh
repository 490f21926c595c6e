#!/usr/bin/env bash
# The history list's ABEND Groups on a real terminal over the demo site's second history, whose
# faults recur: F9 lists the groups with their actual costs (the demo site has business hours
# and cost categories) and the total, F6 puts the latest first and then the costliest, Enter
# shows one group's entries and the bottom frame names it, F9 and Esc show every entry again.
# F3 in the group list reports the highlighted group's entries (here the costliest fault's) and
# comes back to the list.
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
# The total is what vigilor-report groups --cost gives over every group of the history.
totals=$(cd "$site/site" && TZ=UTC "$build/cli/vigilor-report" --history ../sys/VIGILOR/FLEET.HST \
  groups --cost --site . | awk '$1 == "total" { print substr($5, 2) }')
[ -n "$totals" ] || fail "no totals from vigilor-report groups --cost"
wait_for " 6 groups, 36 entries, \$$totals "
# The page fault of the worker processes first: 20 on three servers, last on April 29, and its
# cost as groups --cost and the report over its entries give it.
wait_for "   20  04/29/96    3     \$27001.01  Page Fault at 0x00409C10 in CLIB.NLM"
wait_for "    4  04/11/96    2     \$14501.67  Cache memory allocator"
send F6
wait_for " 6 groups, 36 entries, \$$totals, latest first "
wait_for "    1  03/14/96    1      \$4758.92  Stack Exception"
first=$(screen_text | grep -nF -- "04/29/96" | head -1 | cut -d: -f1)
second=$(screen_text | grep -nF -- "04/27/96" | head -1 | cut -d: -f1)
[ "$first" -lt "$second" ] || fail "latest first: 04/29 on row $first, 04/27 on row $second"
# F6 again: the costliest first, the cache fault's 4 ABENDs before the General Protection's 6.
send F6
wait_for " 6 groups, 36 entries, \$$totals, costliest first "
wait_for_rows_in_order() {
  local deadline=$((SECONDS + 30)) a b
  while :; do
    a=$(screen_text | grep -nF -- "$1" | head -1 | cut -d: -f1)
    b=$(screen_text | grep -nF -- "$2" | head -1 | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ] && return 0
    [ $SECONDS -lt $deadline ] || fail "costliest first: \"$1\" (row $a) before \"$2\" (row $b)"
    sleep 0.2
  done
}
wait_for_rows_in_order "\$27001.01" "\$14501.67"
wait_for_rows_in_order "\$14501.67" "\$4758.92"
wait_for_rows_in_order "\$4758.92" "\$4505.40"
wait_for_rows_in_order "\$563.53" "\$556.24"
# And round to the most entries first.
send F6
wait_for " 6 groups, 36 entries, \$$totals "
wait_for_rows_in_order "\$4505.40" "\$14501.67"
wait_for "   20  04/29/96    3     \$27001.01  Page Fault"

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
wait_for " 6 groups, 36 entries, \$$totals "
report=$site/site/GROUP.TXT
[ -f "$report" ] || fail "no report file"
grep -qF "Total Abends Logged                    : 20" "$report" || fail "not the group's 20 entries"
# What vigilor-report groups --cost gives the group, class by class.
grep -qF "Actual Cost Of Peak Downtime                                   \$    24865.52" "$report" ||
  fail "peak cost of the group"
grep -qF "Actual Cost Of Non-Peak Downtime                               \$     2135.49" "$report" ||
  fail "non-peak cost of the group"
# The group's row shows those two figures added.
sum=$(awk -F'$' '/Actual Cost Of (Peak|Non-Peak) Downtime/ { s += $2 } END { printf "%.2f", s }' \
  "$report")
[ "$sum" = 27001.01 ] || fail "the group's cost is not its classes' figures added: $sum"

send Enter
wait_gone "ABEND Groups"
wait_for " 20 of 36 entries, group 7df093 "
wait_gone "General Protection"

# F9 again opens on that group; Esc shows every entry.
send F9
wait_for " 6 groups, 36 entries, \$$totals "
send Escape
wait_gone "ABEND Groups"
wait_for " 36 entries "
wait_for "General Protection"

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "history_groups: ok"
