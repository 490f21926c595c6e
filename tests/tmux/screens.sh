#!/usr/bin/env bash
# What the terminal shows is what the screen holds: the demo site without a UTF-8 locale (line
# drawing from the terminal's own set, an ASCII look-alike for every other character), blink in
# saved screens (or a bright background where the terminal has no blink), a terminal that
# shrinks below 80x25 during a run (a saved screen on it included), and a path typed over the
# offered one.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_demo_site "$site" "$build"
help=$(find "$build" -name VIGILOR.HLP -print -quit)
[ -n "$help" ] || fail "no VIGILOR.HLP in the build tree"
cp "$help" "$site/site/"
# The first saved screen of entry 0 ("ACCT_FS1:load monitor" on its top row): columns 1-6 in
# bright white on black with bit 7, the blink bit, set.
for col in 1 2 3 4 5 6; do
  printf '\x8f' | dd of="$site/sys/VIGILOR/ABEND.HST" bs=1 seek=$((740 + 80 + col * 2 + 1)) conv=notrunc status=none
done

# A fresh tmux server for the next run of the console.
next_session() {
  local conf=$TMUX_WORK/tmux.conf saved
  saved=$(cat "$conf")
  tmux_cmd kill-server >/dev/null 2>&1 || true
  TMUX_SOCKET="vigilor-test-$$-$RANDOM"
  printf '%s\n' "$saved" >"$conf"
}

no_unknowns() {  # no_unknowns WHAT: no '?' anywhere on the screen
  if screen_text | grep -qF '?'; then fail "a character shown as '?' on $1"; fi
}

# From the main menu to the first saved screen of entry 0.
open_first_saved_screen() {
  send Home Enter
  wait_for "Enter History File Name"
  send Enter
  wait_for "Recorded ABEND Entries"
  send Enter
  wait_for "Available Options"
  send Down Down Enter
  wait_for "Available Screens"
  send Enter
  wait_for "1:load monitor"
}

# Back from a saved screen to the main menu, and out.
leave_saved_screen_and_exit() {
  send Enter
  wait_for "Available Screens"
  send Escape Escape Escape
  exit_from_menu
}

# --- LANG=C: frames in the terminal's line-drawing set, everything else as ASCII.
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "LANG=C" "LC_ALL=C"
wait_for "Available Topics"
# tmux keeps a line-drawing cell as the letter the terminal was sent, in its other set.
wait_for "lqqqqqqqqqqq Available Topics qqqqqqqqqqqk"
no_unknowns "the main menu"
send Down Down Enter
wait_for "Vigilor Configuration"
wait_for "Monday    v"  # the check mark
no_unknowns "the business hours form"
send Escape
wait_gone "Vigilor Configuration"
open_first_saved_screen
no_unknowns "a saved server screen"
send Enter
wait_for "Available Screens"
send Escape
wait_for "Available Options"
send Escape
wait_for "Recorded ABEND Entries"
send F3
wait_for "Select Report Option"
send Enter
wait_for "Report Output Destination"
send Enter
wait_for "Report Output File Name:"
type_text "REPORT.TXT"
send Enter
wait_for "View Report Output ?"
send Enter
wait_for "ABEND History Listing"
# The report's boxed header: its mixed corners as '+', its double rule in the line set.
wait_for "+qqqqqqqqqq"
if screen_text | grep -qE '^[^+]*\?qqq|qqq\?'; then fail "a report corner shown as '?'"; fi
send Escape
wait_for "Recorded ABEND Entries"
send Escape
exit_from_menu

# --- Blink: SGR 5 on the cells whose attribute has bit 7, as vigilor-report --ansi writes them.
report_tool=$(find "$build" -name vigilor-report -type f -perm -u+x -print -quit)
[ -n "$report_tool" ] || fail "no vigilor-report in the build tree"
(cd "$site/site" && VIGILOR_VOLUME_SYS=$site/sys "$report_tool" screen 0 --ansi) | head -n1 |
  grep -qF $'A\e[0;97;40;5mCCT_FS\e[0;37;40m1:load' || fail "vigilor-report screen --ansi lost the blink bit"
sgr="$(printf '\033')\\[[0-9;]*m"
blink_cells="A($sgr)*$(printf '\033')\\[([0-9;]*;)?5(;[0-9;]*)?m($sgr)*CCT_FS"
for colours in "" "NO_COLOR=1"; do
  next_session
  tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" ${colours:+"$colours"}
  wait_for "Available Topics"
  open_first_saved_screen
  tmux_cmd capture-pane -p -e -t main | head -n1 | grep -qE "$blink_cells" ||
    fail "the blink bit of a saved screen is not shown as blink ${colours:-with colours}"
  leave_saved_screen_and_exit
done

# --- A terminal without blink but with 16 colours: the blink bit is a bright background.
terminfo=$TMUX_WORK/terminfo
mkdir -p "$terminfo"
infocmp -x tmux-256color | sed -e 's/blink=[^,]*, *//' \
  -e '/^tmux-256color|/s/^[^,]*,/vigilor-noblink|tmux-256color without blink,/' >"$terminfo/src"
tic -x -o "$terminfo" "$terminfo/src" || fail "tic failed"
next_session
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "TERMINFO=$terminfo" "TERM=vigilor-noblink"
wait_for "Available Topics"
open_first_saved_screen
tmux_cmd capture-pane -p -e -t main | head -n1 | grep -qE $'\e\\[(10[0-7]|48;5;(8|9|1[0-5]))mCCT_FS' ||
  fail "the blink bit is not shown as a bright background on a terminal without blink"
leave_saved_screen_and_exit

# --- Shrinking below 80x25: the start-up refusal's words, centred, and no key but Alt+F10's.
next_session
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
tmux_cmd resize-window -t main -x 79 -y 24
wait_for "Vigilor Console needs a terminal of at least 80 columns and 25 rows; this one"
wait_for "has 79 columns and 24 rows."
wait_gone "Available Topics"
send Enter  # would open the history prompt
tmux_cmd resize-window -t main -x 40 -y 10
wait_for " least 80 columns and 25 rows; this one"
wait_for "      has 40 columns and 10 rows."
# Alt+F10, the one key taken while too small, after the Enter: once its question shows, the
# Enter before it has been read.
send Escape Escape 0
tmux_cmd resize-window -t main -x 80 -y 25
wait_for "Exit VIGILOR ?"
wait_for "Available Topics"
if screen_text | grep -qF "Enter History File Name"; then fail "a key was taken while the terminal was too small"; fi
send Escape  # No: the menu stays
wait_gone "Exit VIGILOR ?"
if screen_text | grep -qF "Enter History File Name"; then fail "a key was taken while the terminal was too small"; fi
tmux_cmd resize-window -t main -x 60 -y 20
wait_for "has 60 columns and 20 rows."
send Escape Escape 0  # Alt+F10: the exit question, answered Yes
send Enter
expect_exit 0

# --- A saved screen takes no key while the terminal is too small to show it.
next_session
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
open_first_saved_screen
tmux_cmd resize-window -t main -x 79 -y 24
wait_for "has 79 columns and 24 rows."
send x
# Alt+F10, the one key a terminal too small takes, ends the saved screen. Once the screen list
# shows, the x before it has been read; had the x ended the saved screen, Alt+F10 would have
# asked the exit question over the list instead, and Escape would not leave the list.
send Escape Escape 0
tmux_cmd resize-window -t main -x 80 -y 25
wait_for "Available Screens"
send Escape
wait_for "Available Options"
if screen_text | grep -qF "Exit VIGILOR ?"; then fail "a key ended the saved screen unseen"; fi
send Escape Escape
exit_from_menu

# --- A path typed as the first key replaces the offered one; End first appends.
next_session
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
send Enter
wait_for 'Enter History File Name : SYS:\VIGILOR\ABEND.HST'
type_text 'sys:\vigilor\abend.hst'
wait_for 'Enter History File Name : SYS:\VIGILOR\ABEND.HST '
if screen_text | grep -qF 'HSTSYS'; then fail "the typed path was appended to the offered one"; fi
send End
type_text 'x'
wait_for 'Enter History File Name : SYS:\VIGILOR\ABEND.HSTX'
send Escape
exit_from_menu
echo "screens: ok"
