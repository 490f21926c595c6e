#!/usr/bin/env bash
# The report command on a real terminal: two entries of the demo history marked with F5, F3,
# a technical report to a disk file, then the file in the report viewer.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_demo_site "$site" "$build"

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
send Enter
wait_for "Recorded ABEND Entries"
wait_for "F3-Report"

send F5
send Down
send F5
send F3
wait_for "Select Report Option"
wait_for "Abend Technical Data With Cost Analysis"
send Enter
wait_for "Report Output Destination"
wait_for "Printer"
send Enter
wait_for "Report Output File Name:"
type_text "REPORT.TXT"
send Enter
wait_for "View Report Output ?"
send Enter
wait_for "Report Output"
wait_for "ABEND History Listing"
wait_for "====> ABEND Logged"
# Three pages of the viewer down: the header of the second entry's section.
send PgDn
send PgDn
send PgDn
wait_for "Page : 2"
send Escape
wait_gone "ABEND History Listing"
wait_for "Recorded ABEND Entries"

report=$site/site/REPORT.TXT
[ -f "$report" ] || fail "no report file"
sections=$(grep -c "ABEND Logged" "$report" || true)
[ "$sections" = 2 ] || fail "expected 2 sections in the report, found $sections"
grep -q $'\r$' "$report" || fail "the report has no CR LF line ends"

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "reports: ok"
