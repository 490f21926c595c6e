#!/usr/bin/env bash
# "Set Vigilor Unload Password" on a real terminal: with no password file the empty old password
# passes; the new one is typed twice without being shown and lands scrambled in
# SYS:\SYSTEM\VIGILOR.BIN, upper case, blanks as underscores, read-only.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_site "$site"
bin=$site/sys/SYSTEM/VIGILOR.BIN

# help_for TEXT: F1 shows the question's own help topic; Escape leaves it for the question.
help_for() {
  send F1
  wait_for "$1"
  send Escape
  wait_gone "$1"
}

# The expected file bytes are scrambled with the default addend, whatever a site sets.
unset VIGILOR_SCRAMBLE_ADDEND
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "PATH=$build/tools:$PATH"
wait_for "Available Topics"
send Down Down Down
send Enter
wait_for "Enter Old Password To Unload Vigilor"
help_for "When no password has been set yet"
send Enter
wait_for "Enter New Password To Unload Vigilor"
help_for "An empty password lets anyone unload"
type_text "open sesame"
screen_text | grep -qiF "sesame" && fail "the typed password is visible"
send Enter
wait_for "Re-enter Password For Verification"
help_for "Type the new password once more"
type_text "open sesame"
screen_text | grep -qiF "sesame" && fail "the typed password is visible"
send Enter
wait_for "Password Has Been Changed"
send Escape
wait_gone "Password Has Been Changed"
wait_for "Available Topics"

[ -f "$bin" ] || fail "VIGILOR.BIN was not written"
# "OPEN_SESAME" with 0xFB added to every byte, modulo 256.
want="4a 4b 40 49 5a 4e 40 4e 3c 48 40"
got=$(od -An -tx1 "$bin" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$got" = "$want" ] || fail "VIGILOR.BIN holds '$got', want '$want'"
mode=$(stat -c %a "$bin")
(( (8#$mode & 8#222) == 0 )) || fail "VIGILOR.BIN mode $mode has write bits: it is not read-only"

# The wrong old password is refused and the file stays as it was.
send Enter
wait_for "Enter Old Password To Unload Vigilor"
type_text "wrong"
send Enter
wait_for "Password Is Incorrect."
send Escape
wait_for "Available Topics"
got=$(od -An -tx1 "$bin" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[ "$got" = "$want" ] || fail "VIGILOR.BIN changed after a wrong old password"

send Escape
wait_for "Exit ABEND History Viewer ?"
send Enter
expect_exit 0
echo "password: ok"
