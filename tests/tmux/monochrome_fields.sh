#!/usr/bin/env bash
# Without colours (NO_COLOR) every field of a form shows its extent, underlined, and the current
# one in reverse: the business hours form's 22 fields and the history filter's 4, as the
# terminal shows them; with colours nothing is underlined.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_demo_site "$site" "$build"

# underlined: how many runs of underlined cells the terminal shows (tmux gives one attribute
# sequence a run); reversed the same for reverse video.
runs_of() { tmux_cmd capture-pane -p -e -t main | grep -oE $'\e\\[([0-9]+;)*'"$1"'(;[0-9]+)*m' | wc -l; }
underlined() { runs_of 4; }
# wait_runs N: waits until N underlined runs are shown (the screen is drawn as it comes).
wait_runs() {
  local deadline=$((SECONDS + TMUX_TIMEOUT))
  while ((SECONDS < deadline)); do
    [ "$(underlined)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "expected $1 underlined fields, the terminal shows $(underlined)"
}

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "NO_COLOR=1"
wait_for "Available Topics"
send Down Down Enter
wait_for "Vigilor Configuration"
wait_for "Expected Response Time When Network Personnel Are Off-Site (hours)"
# 22 fields, the first current: 21 underlined.
wait_runs 21
# The next field current: the first underlined again, still 21.
send Tab
wait_runs 21
send Escape
wait_gone "Vigilor Configuration"
# The filter form: Server current, Text, From and To underlined.
send Up Up Enter
wait_for "Enter History File Name"
send Enter
wait_for " 12 entries "
send F4
wait_for "Filter ABEND Entries"
wait_runs 3
send Escape
wait_gone "Filter ABEND Entries"
send Escape
wait_gone "Recorded ABEND Entries"
exit_from_menu

# With colours the fields have their colour and nothing is underlined.
tmux_cmd kill-server
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys"
wait_for "Available Topics"
send Down Down Enter
wait_for "Expected Response Time When Network Personnel Are Off-Site (hours)"
[ "$(underlined)" = 0 ] || fail "underlined cells with colours: $(underlined)"
send Escape
wait_gone "Vigilor Configuration"
exit_from_menu
echo "monochrome_fields: ok"
