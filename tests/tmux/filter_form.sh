#!/usr/bin/env bash
# The history list's filter form on a real terminal over the demo history: the Server field takes
# the start of a name, a text that starts no server name is said so with the list left as it
# was, and Escape from a date that names no day leaves the form with the field as it was.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_demo_site "$site" "$build"

# The list's state in its bottom frame ("7 of 12 entries, filtered").
list_status() { screen_text | grep -oE '[0-9]+ of 12 entries, filtered' | head -1; }

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" TZ=UTC
wait_for "Available Topics"
send Enter
wait_for "Enter History File Name"
send Enter
wait_for " 12 entries "

# "eng" is the start of ENG_FS2 alone: its five ABENDs.
send F4
wait_for "Filter ABEND Entries"
type_text "eng"
send Enter Escape
wait_for "Save Changes ?"
send Enter
wait_gone "Filter ABEND Entries"
wait_for " 5 of 12 entries, filtered "

# No server's name starts with NOSUCH: a message, and the list of ENG_FS2 stays.
send F4
wait_for "Filter ABEND Entries"
send DC
type_text "NOSUCH"
send Enter Escape
wait_for "Save Changes ?"
send Enter
wait_for "No Server Named NOSUCH"
send Escape
wait_gone "No Server Named NOSUCH"
wait_for " 5 of 12 entries, filtered "
[ "$(list_status)" = "5 of 12 entries, filtered" ] || fail "the list changed: $(list_status)"

# A From that names no day: Escape ends the edit without a message and leaves the form, which
# asks to save (the field was edited); the filter keeps no date.
send F4
wait_for "Filter ABEND Entries"
wait_for "Server   eng "
send Tab Tab
type_text "1996-02-30"
wait_for "1996-02-30"
send Escape
wait_for "Save Changes ?"
if screen_text | grep -qF "Enter A Date"; then fail "a range message on Escape"; fi
# The question stands over the field as it now is: empty again, not the date thrown away.
if screen_text | grep -qF "1996-02-30"; then fail "the thrown-away date is shown at the question"; fi
send Enter
wait_gone "Filter ABEND Entries"
wait_for " 5 of 12 entries, filtered "
send F4
wait_for "Filter ABEND Entries"
if screen_text | grep -qF "1996-02-30"; then fail "the impossible date was kept"; fi
# Enter still refuses it.
send Tab Tab
type_text "1996-02-30"
send Enter
wait_for "Enter A Date From 1970-01-01 To 2038-01-19"
send Escape
wait_gone "Enter A Date From"
send Escape
wait_for "Save Changes ?"
send Enter
wait_gone "Filter ABEND Entries"

send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu
echo "filter_form: ok"
