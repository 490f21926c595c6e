#!/usr/bin/env bash
# A terminal that cannot place the cursor (TERM=dumb) is refused at start as an unknown one is:
# status 1 and a message naming the terminal, instead of a screen drawn as one run of text.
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
echo "terminal kinds: ok"
