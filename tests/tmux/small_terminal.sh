#!/usr/bin/env bash
# A terminal smaller than 80x25: the kit cannot start and the console ends with status 1.
TMUX_COLS=79 TMUX_ROWS=24
source "$(dirname "$0")/lib.sh"
console=$1
site=$TMUX_WORK/demo
make_site "$site"
tmux_start "$site/site" "$console"
expect_exit 1
echo "small terminal: ok"
