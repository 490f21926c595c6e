#!/usr/bin/env bash
# Setup Pager Options on a real terminal: the path prompt, a pager added through the Pager
# Information form, the save, and VGPAGE.INI as the paging module reads it.
source "$(dirname "$0")/lib.sh"
console=$1
site=$TMUX_WORK/demo
make_site "$site"
ini=$site/sys/VIGILOR/VGPAGE.INI

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
send Down Down Down Down Enter
wait_for "Enter Path For VGPAGE.INI File : SYS:\\VIGILOR\\VGPAGE.INI"
send Enter
wait_for "Paging Module Parameters"
wait_for "minutes"

# Tab down to the pager list, Insert opens the pager form.
for _ in $(seq 12); do send Tab; done
send Insert
wait_for "Pager Information"
type_text "alice smith"; send Enter
type_text "5550100"; send Enter
type_text "1234"; send Enter
type_text "8:05"; send Enter
type_text "17:30"; send Enter
send Escape
wait_for "Save Changes ?"
send y
wait_for "Alice Smith               1234        MTWTF  08:05 17:30"

# Leave the list and the form, and save. The file is written behind the busy notice, after the
# form has gone: wait for the notice to go as well, then for the file.
send Escape Escape
wait_for "Save Changes ?"
send y
wait_for "Available Topics"
wait_gone "Working, Please Wait"
deadline=$((SECONDS + TMUX_TIMEOUT))
until [ -f "$ini" ] || ((SECONDS >= deadline)); do sleep 0.05; done
[ -f "$ini" ] || fail "VGPAGE.INI was not written"
expected=$(printf '[Pager #1]\r\nName=Alice Smith\r\nNumber=1234\r\nSwitch=5550100\r\nOn=08:05\r\nOff=17:30\r\ndays=0111110\r\n')
grep -qF "pagers=1"$'\r' "$ini" || fail "no pagers=1 line in VGPAGE.INI"
[[ "$(cat "$ini")" == *"$expected"* ]] || fail "the pager section is not as written: $(cat -A "$ini")"
head -c 9 "$ini" | grep -qF "[Modem]"$'\r' || fail "VGPAGE.INI does not start with [Modem]"

send Escape
wait_for "Exit ABEND History Viewer ?"
send Enter
expect_exit 0
echo "paging: ok"
