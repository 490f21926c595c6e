#!/usr/bin/env bash
# The server module appends to ABEND.HST while the browser's list is open: the bottom frame
# counts the new entry once its record and screens are all there, the rows stay as they were,
# and Ctrl+R lists it at the end (at the top with newest first), the mark and the highlight
# kept on their entries. The console notices by inotify, or (VIGILOR_FOLLOW_POLL=1, the _poll
# test) by its look at the path every second.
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

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "history_new_entries: ok"
