#!/usr/bin/env bash
# "Manage Cost Reporting Catagories" on a real terminal: add two categories, see them sorted,
# leave, and find them in VIGILOR.CST in the list's order, 38 bytes each.
source "$(dirname "$0")/lib.sh"
console=$1
build=$2
site=$TMUX_WORK/demo
make_site "$site"
cst=$site/site/VIGILOR.CST

hex() { od -An -tx1 -j "$1" -N "$2" "$cst" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

add_category() {
  local description=$1 peak=$2
  send IC
  wait_for "Cost Category"
  wait_for "Cost Per Non Peak Business Hour"
  type_text "$description"
  send Enter
  type_text "$peak"
  send Enter
  send Escape
  wait_for "Save Changes ?"
  send Enter
  wait_gone "Cost Per Non Peak Business Hour"
}

tmux_start "$site/site" "$console" "VIGILOR_VOLUME_SYS=$site/sys" "PATH=$build/tools:$PATH"
wait_for "Available Topics"
send Down
send Enter
wait_for "Available Cost Categories"
wait_for "INS-Add"
# F1 shows the list's help topic, and in the cost form the description's.
send F1
wait_for "Cost categories price an hour"
send Escape
wait_gone "Cost categories price an hour"
send IC
wait_for "Cost Per Non Peak Business Hour"
send F1
wait_for "A short name for the cost category"
send Escape
wait_gone "A short name for the cost category"
send Escape   # nothing typed: the form closes without a question
wait_gone "Cost Per Non Peak Business Hour"
add_category "zeta" "8.65"
wait_for "Zeta"   # a letter at the start of the description becomes a capital
add_category "alpha" "1500"
wait_for "Alpha"
first=$(screen_text | grep -n "Alpha  " | head -1 | cut -d: -f1)
second=$(screen_text | grep -n "Zeta  " | head -1 | cut -d: -f1)
[ "$first" -lt "$second" ] || fail "Alpha is not listed before Zeta"

send Escape
wait_gone "Available Cost Categories"
wait_for "Available Topics"
[ -f "$cst" ] || fail "VIGILOR.CST was not written"
[ "$(stat -c %s "$cst")" = 76 ] || fail "VIGILOR.CST is $(stat -c %s "$cst") bytes"
[ "$(hex 0 6)" = "41 6c 70 68 61 00" ] || fail "first record is '$(hex 0 6)', want Alpha"
[ "$(hex 30 4)" = "00 80 bb 44" ] || fail "Alpha's peak cost is '$(hex 30 4)', want 1500.0"
[ "$(hex 38 5)" = "5a 65 74 61 00" ] || fail "second record is '$(hex 38 5)', want Zeta"
# 8.65 holds a byte of value 10, stored as it is.
[ "$(hex 68 4)" = "66 66 0a 41" ] || fail "Zeta's peak cost is '$(hex 68 4)', want 8.65"

send Escape
wait_for "Exit ABEND History Viewer ?"
send Enter
expect_exit 0
echo "costs: ok"
