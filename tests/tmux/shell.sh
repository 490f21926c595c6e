#!/usr/bin/env bash
# The console on a real terminal: main menu, help, exit question, exit status and the terminal
# given back as it was.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_site "$site"

# The help file is found through PATH, as on an installed workstation.
tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "PATH=$build/tools:$PATH"
wait_for "Available Topics"
for entry in "View ABEND History Database" "Manage Cost Reporting Catagories" \
             "Define Business Hours" "Set Vigilor Unload Password" "Setup Pager Options"; do
  wait_for "$entry"
done
wait_for "Vigilor Console"
wait_for "F1-Help"

# F1 shows the main menu's help; Esc leaves it.
send F1
wait_for "The Vigilor console configures"
send Escape
wait_gone "The Vigilor console configures"

# Esc asks the exit question; Esc on the question keeps the menu.
send Escape
wait_for "Exit ABEND History Viewer ?"
send Escape
wait_gone "Exit ABEND History Viewer ?"
wait_for "Available Topics"

# Esc and Enter (the cursor starts on Yes) end the console with status 0.
send Escape
wait_for "Exit ABEND History Viewer ?"
send Enter
expect_exit 0
echo "shell: ok"
