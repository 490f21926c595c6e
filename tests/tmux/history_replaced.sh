#!/usr/bin/env bash
# ABEND.HST replaced while the browser's list is open: the server module's appends leave every
# row its own record, but once another file stands under the path (renamed over it, even with
# the same bytes) a row opens no view and F3 writes no report, both with "History File Has
# Changed"; the list stays as it was.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_site "$site"
history=$site/sys/VIGILOR/ABEND.HST
"$build/tools/mkdemo_history" "$history" || fail "mkdemo_history failed"
"$build/tools/mkdemo_site" "$site/site" || fail "mkdemo_site failed"
# An entry for the server module to append.
"$build/tools/mkdemo_history" --bench 40 1 "$TMUX_WORK/other.hst" || fail "mkdemo_history failed"

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" TZ=UTC
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
send Enter
wait_for "Recorded ABEND Entries"
wait_for "Tue Jan 09, 1996  02:32:07 PM"

# The server module appends an entry: the first row still opens its own halt message.
head -c 740 "$TMUX_WORK/other.hst" >>"$history"
send Enter
wait_for "Available Options"
send Enter
wait_for "Abend: Page Fault Processor Exception (Error code 00000002)"
send Escape
wait_gone "System halted"
send Escape
wait_gone "Available Options"

# Another file put in its place (a rename over it, as a restore from a backup does), with the
# very same bytes: the list was read from the file that is gone.
cp "$history" "$site/sys/VIGILOR/new.hst"
mv "$site/sys/VIGILOR/new.hst" "$history"
send Down
send Enter
wait_for "Available Options"
send Enter
wait_for "History File Has Changed"
send Escape
wait_gone "History File Has Changed"
wait_for "Available Options"
send Escape
wait_gone "Available Options"
wait_for "Tue Jan 09, 1996  02:32:07 PM"

# F3 on the marked rows: the message, and no report file.
send F5
send F3
wait_for "Select Report Option"
send Enter
wait_for "Report Output Destination"
send Enter
wait_for "Report Output File Name:"
type_text "REPORT.TXT"
send Enter
wait_for "History File Has Changed"
send Escape
wait_gone "History File Has Changed"
wait_for "Recorded ABEND Entries"
[ ! -e "$site/site/REPORT.TXT" ] || fail "a report was written over the replaced history"

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "history_replaced: ok"
