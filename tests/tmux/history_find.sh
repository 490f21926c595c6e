#!/usr/bin/env bash
# The history list's own keys on a real terminal over the demo history: F6 puts the newest
# first, F2 finds an entry by a word of its reason beyond what its row shows, F4 filters by a
# server, and the bottom frame says what the list shows.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_site "$site"
"$build/tools/mkdemo_history" "$site/sys/VIGILOR/ABEND.HST" || fail "mkdemo_history failed"

# The row number on the screen of the first line holding TEXT.
row_of() { screen_text | grep -nF -- "$1" | head -1 | cut -d: -f1; }

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" TZ=UTC
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
send Enter
wait_for "Recorded ABEND Entries"
wait_for " 12 entries "

# Newest first: the highlight stays on January's first ABEND, now the last row; Home goes to
# April's last at the top, and January's first goes below the ten rows.
send F6
wait_for " 12 entries, newest first "
wait_gone "Tue Apr 23, 1996"
wait_for "Tue Jan 09, 1996  02:32:07 PM"
send Home
wait_for "Tue Apr 23, 1996  07:51:09 AM"
wait_gone "Tue Jan 09, 1996"
newest=$(row_of "Tue Apr 23, 1996")
older=$(row_of "Thu Apr 11, 1996")
[ "$newest" -lt "$older" ] || fail "newest first: Apr 23 on row $newest, Apr 11 on row $older"
# Back to file order through the fallback of terminals that keep F6: Esc, then 6. The
# highlight stays on April's last, now the last row.
send Escape 6
wait_for " 12 entries "
wait_gone "Tue Jan 09, 1996"
wait_for "Tue Apr 23, 1996  07:51:09 AM"
send Home
wait_for "Tue Jan 09, 1996  02:32:07 PM"

# F2 finds the second ABEND by the last word of its message, which its row does not show.
send F2
wait_for "Find :"
type_text "LIMIT"
send Enter
wait_gone "Find :"
send Enter
wait_for "Available Options"
send Enter
wait_for "Abend: Cache memory allocator exceeded the minimum cache buffer limit"
send Escape
wait_gone "System halted"
send Escape
wait_gone "Available Options"

# F4 filters by a server: five of the twelve were on ENG_FS2.
send F4
wait_for "Filter ABEND Entries"
type_text "eng_fs2"
send Enter
send Escape
wait_for "Save Changes ?"
send Enter
wait_gone "Filter ABEND Entries"
wait_for " 5 of 12 entries, filtered "
wait_for "Invalid Opcode"
wait_gone "Page Fault"

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "history_find: ok"
