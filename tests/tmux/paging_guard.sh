#!/usr/bin/env bash
# The VGPAGE.INI path on a real terminal: the ABEND history typed at the path prompt is refused
# there with the save's message, the prompt comes back, and the history keeps every byte; a text
# file that is no profile is refused in words of its own and keeps its bytes too.
source "$(dirname "$0")/lib.sh"
console=$1
site=$TMUX_WORK/demo
make_site "$site"
history=$site/sys/VIGILOR/ABEND.HST
head -c 127200 /dev/urandom >"$history"
before=$(sha256sum <"$history")

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
send Down Down Down Down Enter
wait_for "Enter Path For VGPAGE.INI File : SYS:\\VIGILOR\\VGPAGE.INI"
# The first typed key replaces the offered path.
type_text 'SYS:\VIGILOR\ABEND.HST'
wait_for "Enter Path For VGPAGE.INI File : SYS:\\VIGILOR\\ABEND.HST"
send Enter
wait_for "Could Not Save Paging Parameters"
send Escape
wait_gone "Could Not Save Paging Parameters"
wait_for "Enter Path For VGPAGE.INI File : SYS:\\VIGILOR\\ABEND.HST"
# Something else typed over it: Home, then the end of the old path cleared.
printf 'root:x:0:0:root:/root:/bin/bash\n' >"$site/sys/VIGILOR/NOTES.TXT"
send End
for _ in $(seq 9); do send BSpace; done
type_text 'NOTES.TXT'
wait_for "Enter Path For VGPAGE.INI File : SYS:\\VIGILOR\\NOTES.TXT"
send Enter
wait_for "Not A Paging Parameters File"
send Escape
wait_gone "Not A Paging Parameters File"
wait_for "Enter Path For VGPAGE.INI File : SYS:\\VIGILOR\\NOTES.TXT"
[ "$(cat "$site/sys/VIGILOR/NOTES.TXT")" = "root:x:0:0:root:/root:/bin/bash" ] || fail "the text file changed"
send Escape
wait_for "Available Topics"
[ "$(sha256sum <"$history")" = "$before" ] || fail "the history file changed"
[ "$(stat -c %s "$history")" = 127200 ] || fail "the history file changed its size"
[ ! -e "$site/sys/VIGILOR/VGPAGE.INI" ] || fail "a VGPAGE.INI was written"

send Escape
wait_for "Exit ABEND History Viewer ?"
send Enter
expect_exit 0
echo "paging guard: ok"
