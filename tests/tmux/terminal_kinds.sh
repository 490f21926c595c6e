#!/usr/bin/env bash
# A terminal that cannot place the cursor (TERM=dumb) is refused at start as an unknown one is:
# status 1 and a message naming the terminal, instead of a screen drawn as one run of text.
# And on terminals of 16 and of 8 colours the main menu shows its roles in the colours each
# terminal has for them, in the first frame and after the highlight has moved (each colour pair
# is given to curses when a cell first needs it).
source "$(dirname "$0")/lib.sh"
console=$1
site=$TMUX_WORK/demo
make_site "$site"
for term in dumb no-such-terminal; do
  tmux_cmd kill-server >/dev/null 2>&1 || true
  rm -f "$TMUX_WORK/status"
  tmux_start "$site/site" "$console" "TERM=$term"
  wait_for "cannot drive this terminal (TERM=$term)."
  expect_exit 1
done

esc=$'\e'
frame="╔═══════════"
# TERM | frame in bright cyan | title in bright yellow | highlighted entry black on grey
colour_cases=(
  "tmux-256color|$esc[96m$frame|$esc[93m Available Topics|$esc[30m$esc[47m ENTRY"
  "xterm|$esc[1m$esc[36m$frame|$esc[33m Available Topics|$esc[30m$esc[47m ENTRY"
)
for case in "${colour_cases[@]}"; do
  IFS='|' read -r term want_frame want_title want_entry <<<"$case"
  tmux_cmd kill-server >/dev/null 2>&1 || true
  tmux_start "$site/site" "$console" "TERM=$term" "VIGILOR_VOLUME_SYS=$site/sys"
  wait_for "Setup Pager Options"
  wait_for "ESC-Exit"
  for entry in "View ABEND History Database" "Manage Cost Reporting Catagories"; do
    if [ "$entry" != "View ABEND History Database" ]; then
      send Down
      # The frame after the move is there once the next entry shows highlighted.
      deadline=$((SECONDS + TMUX_TIMEOUT))
      until tmux_cmd capture-pane -p -e -t main | grep -qF -- "${want_entry/ENTRY/$entry}"; do
        ((SECONDS < deadline)) || fail "$term: the highlight did not move to $entry"
        sleep 0.05
      done
    fi
    shown=$(tmux_cmd capture-pane -p -e -t main)
    for want in "$want_frame" "$want_title" "${want_entry/ENTRY/$entry}"; do
      grep -qF -- "$want" <<<"$shown" || fail "$term: no $(printf '%q' "$want") on the screen"
    done
  done
  send Escape
  wait_for "Exit ABEND History Viewer ?"
  send Enter
  expect_exit 0
done
echo "terminal kinds: ok"
