#!/usr/bin/env bash
# The server module appends to ABEND.HST while the browser's list is open: the bottom frame
# counts the new entry once its record and screens are all there, the rows stay as they were,
# and Ctrl+R lists it at the end (at the top with newest first), the mark and the highlight
# kept on their entries; under a filter only the new entries it lets through join the list. A
# file renamed over the history makes the status say so, and Ctrl+R reads it afresh, marks
# cleared. The console notices by inotify, or (VIGILOR_FOLLOW_POLL=1, the _poll test) by its
# look at the path every second.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_demo_site "$site" "$build"
history=$site/sys/VIGILOR/ABEND.HST

# VIGILOR_FOLLOW_POLL=1 (the _poll test): the look every second alone, without inotify.
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" TZ=UTC \
  "VIGILOR_FOLLOW_POLL=${VIGILOR_FOLLOW_POLL:-}"
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
send Enter
wait_for "Recorded ABEND Entries"
wait_for " 12 entries "
# The second entry marked, the third highlighted.
send Down
send F5
send Down
wait_for " 12 entries, 1 marked "

# Record first, a pause, then its screens (Sat Jun 01 1996 12:00:00 UTC).
"$build/tools/mkdemo_history" --append --pause 400 ACCT_FS1 833630400 "$history" ||
  fail "mkdemo_history --append failed"
wait_for " 12 entries, 1 marked, 1 new: Ctrl+R reads it "
screen_text | grep -qF "Sat Jun 01, 1996" && fail "a row changed before Ctrl+R"

send C-r
wait_for " 13 entries, 1 marked "
# The highlight stayed on the third entry: Enter opens its halt message.
send Enter
wait_for "Available Options"
send Enter
wait_for "General Protection"
send Escape
wait_gone "System halted"
send Escape
wait_gone "Available Options"
# The new entry is the last row.
send End
wait_for "Sat Jun 01, 1996  12:00:00 PM"
# Newest first: it is the first row; the mark is still on the second recorded entry.
send F6
wait_for " 13 entries, 1 marked, newest first "
first=$(screen_text | grep -nF -- "1996  " | head -1)
case $first in
  *"Sat Jun 01, 1996"*) ;;
  *) fail "newest first, the first row is: $first" ;;
esac
send End
wait_for "Tue Jan 09, 1996"
screen_text | grep -F "Wed Jan 17, 1996" | grep -qF "√" || fail "the mark left its entry"

# Filtered to ENG_FS2, newest first: of two new entries only ENG_FS2's is listed, on top. The
# status too long for the frame drops "newest first", never the new count.
send F4
wait_for "Filter ABEND Entries"
type_text "eng"
send Enter Escape
wait_for "Save Changes ?"
send Enter
wait_for " 5 of 13 entries, 1 marked, newest first, filtered "
# Sun Jun 02 1996 15:46:40 and Mon Jun 03 1996 19:33:20 UTC.
"$build/tools/mkdemo_history" --append ENG_FS2 833730400 "$history" &&
  "$build/tools/mkdemo_history" --append ACCT_FS1 833830400 "$history" ||
  fail "mkdemo_history --append failed"
wait_for " 5 of 13 entries, 1 marked, filtered, 2 new: Ctrl+R reads them "
send C-r
wait_for " 6 of 15 entries, 1 marked, newest first, filtered "
first=$(screen_text | grep -nF -- "1996  " | head -1)
case $first in
  *"Sun Jun 02, 1996  03:46:40 PM"*) ;;
  *) fail "filtered, newest first, the first row is: $first" ;;
esac
screen_text | grep -qF "Mon Jun 03, 1996" && fail "the filter let ACCT_FS1's new entry in"
screen_text | grep -F "Wed Jan 17, 1996" | grep -qF "√" || fail "the mark left its entry"

# Another file renamed over the history: the status says so, and Ctrl+R shows the box and
# reads the list again from the start, the filter and order kept, the marks cleared.
"$build/tools/mkdemo_history" --replace "$history" || fail "mkdemo_history --replace failed"
wait_for " 6 of 15 entries, 1 marked, filtered, history file has changed "
send C-r
wait_for "History File Has Changed"
send Escape
wait_gone "History File Has Changed"
wait_for " 5 of 12 entries, newest first, filtered "
screen_text | grep -qF "√" && fail "a mark outlived the reread"
screen_text | grep -qF "Jun 02, 1996" && fail "the reread kept a row of the replaced file"

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "history_new_entries: ok"
