#!/usr/bin/env bash
# "Define Business Hours" on a real terminal: check the Sunday peak box and save, then name the
# company and save again, then leave a time that names no hour with Escape; VIGILOR.CFG holds
# exactly what the form showed.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_site "$site"
cfg=$site/site/VIGILOR.CFG

# hex BYTES_FROM COUNT: bytes of VIGILOR.CFG as hex pairs separated by blanks.
hex() { od -An -tx1 -j "$1" -N "$2" "$cfg" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# open_form [KEYS...]: from the main menu, the keys that highlight the entry, then Enter (the menu
# keeps its highlight when an entry returns).
open_form() {
  wait_for "Available Topics"
  if [ $# -gt 0 ]; then send "$@"; fi
  send Enter
  wait_for "Vigilor Configuration"
  wait_for "Expected Response Time When Network Personnel Are Off-Site (hours)"
}

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "PATH=$build/tools:$PATH"
open_form Down Down
wait_for "16:39"   # the initial times, hours and minutes only
wait_for "16:53"
# F1 shows the current field's topic: the company name's own, then the form's on a day box.
send F1
wait_for "in the footer of every report page"
send Escape
wait_gone "in the footer of every report page"
# Field 10 is the Sunday box of the peak days; any typed character other than a blank checks it.
for _ in 1 2 3 4 5 6 7 8 9 10; do send Down; done
send F1
wait_for "On a day"
send Escape
wait_gone "On a day"
type_text "x"
send Enter
send Escape
wait_for "Save Changes ?"
send Enter
wait_gone "Vigilor Configuration"
wait_for "Available Topics"
[ -f "$cfg" ] || fail "VIGILOR.CFG was not written"
[ "$(stat -c %s "$cfg")" = 142 ] || fail "VIGILOR.CFG is $(stat -c %s "$cfg") bytes"
[ "$(hex 112 2)" = "01 00" ] || fail "peak days begin '$(hex 112 2)', want Sunday set, Monday not"
[ "$(hex 100 6)" = "10 00 27 00 19 00" ] || fail "peak start is '$(hex 100 6)', want 16:39:25"

# Second visit: the saved box is loaded back; name the company and save.
open_form
wait_for $'\xe2\x88\x9a'   # the check mark (U+221A) of the Sunday box
type_text "Acme Freight"
send Enter
send Escape
wait_for "Save Changes ?"
send Enter
wait_gone "Vigilor Configuration"
wait_for "Available Topics"
[ "$(hex 0 13)" = "41 63 6d 65 20 46 72 65 69 67 68 74 00" ] || fail "company is '$(hex 0 13)'"
[ "$(hex 112 1)" = "01" ] || fail "the Sunday box was lost: '$(hex 112 1)'"

# Third visit: a peak start that names no hour is refused on Enter; Escape then ends the edit with
# the time the field had and leaves the form, which saves it as it was.
open_form
send Down Down
type_text "25:99"
send Enter
wait_for "Enter A Time Of Day"
send Escape
wait_gone "Enter A Time Of Day"
wait_for "25:99"
send Escape
wait_for "Save Changes ?"
if screen_text | grep -qF "Enter A Time Of Day"; then fail "a range message on Escape"; fi
# The question stands over the time put back, not over the one thrown away.
if screen_text | grep -qF "25:99"; then fail "the thrown-away time is shown at the question"; fi
send Enter
wait_gone "Vigilor Configuration"
wait_for "Available Topics"
[ "$(hex 100 6)" = "10 00 27 00 19 00" ] || fail "peak start is '$(hex 100 6)', want 16:39:25 as before"

send Escape
wait_for "Exit ABEND History Viewer ?"
send Enter
expect_exit 0
echo "business_hours: ok"
