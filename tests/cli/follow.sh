#!/usr/bin/env bash
# vigilor-report list --follow on a history that grows, is cut, replaced, removed and made
# again, as the server module and an administrator do it: exactly the lines printed and the
# notices on standard error. Run once with inotify and once by the poll alone
# (VIGILOR_FOLLOW_POLL=1), or with the reopening of a network volume (VIGILOR_FOLLOW_POLL=reopen).
# Every wait is for what the output shows, with a generous timeout.
#   follow.sh VIGILOR_REPORT MKDEMO_HISTORY
set -uo pipefail
tool=$1 mkhistory=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# wait_for FILE PATTERN [COUNT]: until FILE has COUNT lines (1 unless told) matching PATTERN.
wait_for() {
  local file=$1 pattern=$2 count=${3:-1} tries=0 n
  while n=$(grep -c -- "$pattern" "$file" 2>/dev/null) || true; [ "${n:-0}" -lt "$count" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
      fail "waited 30 s for $count x '$pattern' in $(basename "$file")"
      return 1
    fi
    sleep 0.1
  done
}
# ended PID: the status of a follower that must end by itself, waited for 30 s.
ended() {
  local pid=$1 tries=0
  while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -gt 300 ] && {
      fail "follower $pid did not end"
      kill "$pid"
    }
    sleep 0.1
  done
  wait "$pid"
}
t0=820454400 # 1996-01-01
at() { echo $((t0 + 86400 * 200 + $1)); }
rows() { grep -c '^ *[0-9]' "$1"; }
# The server names of the rows, in order.
names() { awk 'NR > 1 { print $1 ":" $9 }' "$1" | tr '\n' ' '; }

# --- One history through every change.
h=$work/ABEND.HST
"$mkhistory" "$h"
"$tool" --history "$h" list -f -n 2 >"$work/out" 2>"$work/err" &
pid=$!
pids+=("$pid")
wait_for "$work/out" '^ *11 '
[ "$(names "$work/out")" = "10:ENG_FS2 11:ACCT_FS1 " ] || fail "the last 2: $(names "$work/out")"
# Record first, a pause, then the screens: printed whole, with both screens.
"$mkhistory" --append --pause 300 NEW_A "$(at 1)" "$h"
wait_for "$work/out" 'NEW_A'
grep -q '^ *12 .*  2  NEW_A  *Page Fault' "$work/out" || fail "NEW_A: $(grep NEW_A "$work/out")"
# A fragment shorter than a record is not printed until it is whole.
"$mkhistory" --append --only 300 NEW_B "$(at 2)" "$h"
sleep 2 # two checks of the poll; a fault shows as a row too early
grep -q NEW_B "$work/out" && fail "a 300-byte fragment was printed"
"$mkhistory" --append --from 300 NEW_B "$(at 2)" "$h"
wait_for "$work/out" '^ *13 .*  2  NEW_B  '
# A record whose screens stop short: printed as the walk lists it once the file has not grown
# for 5 seconds, with the one screen that is there; its second screen later changes nothing.
start=$(date +%s)
"$mkhistory" --append --only $((740 + 4080)) NEW_C "$(at 3)" "$h"
wait_for "$work/out" '^ *14 .*  1  NEW_C  '
[ $(($(date +%s) - start)) -ge 4 ] || fail "a short entry was printed before the file stopped growing"
"$mkhistory" --append --from $((740 + 4080)) NEW_C "$(at 3)" "$h"
"$mkhistory" --append NEW_D "$(at 4)" "$h"
wait_for "$work/out" '^ *15 .*  2  NEW_D  '
[ "$(grep -c NEW_C "$work/out")" = 1 ] || fail "NEW_C printed again"
[ -s "$work/err" ] && fail "notices while the file only grew: $(cat "$work/err")"
# Cut after entry 12 (NEW_A): the entries left were printed already; the next one is entry 13.
"$mkhistory" --truncate 13 "$h"
wait_for "$work/err" 'ABEND.HST: history file truncated; reading on after what is left'
"$mkhistory" --append NEW_E "$(at 5)" "$h"
wait_for "$work/out" '^ *13 .*NEW_E'
# Another file renamed over the path: read from its start, every entry printed.
"$mkhistory" --replace "$h"
wait_for "$work/err" 'ABEND.HST: history file replaced; reading it from the start'
wait_for "$work/out" '^ *0 .*ACCT_FS1' 1
wait_for "$work/out" '^ *11 ' 2
# Removed: waited for; made again: read from its start.
rm "$h"
wait_for "$work/err" 'ABEND.HST: history file removed; waiting for it'
"$mkhistory" --append NEW_F "$(at 6)" "$h"
wait_for "$work/out" '^ *0 .*NEW_F'
wait_for "$work/err" 'history file replaced' 2
# Other bytes written over the last entry read, in place (same size, same inode): another
# history, read from its start.
"$mkhistory" --append NEW_H "$(at 6)" "$work/other.HST"
dd if="$work/other.HST" of="$h" conv=notrunc status=none
wait_for "$work/err" 'history file replaced' 3
wait_for "$work/out" '^ *0 .*NEW_H'
kill -INT "$pid"
ended "$pid" || fail "SIGINT: exit $?"
[ "$(head -1 "$work/out" | cut -c1-5)" = INDEX ] || fail "no heading"
[ "$(grep -c '^INDEX' "$work/out")" = 1 ] || fail "the heading printed again"
[ "$(rows "$work/out")" = $((2 + 4 + 1 + 12 + 1 + 1)) ] || fail "rows: $(cat "$work/out")"
[ "$(wc -l <"$work/err")" = 5 ] || fail "notices: $(cat "$work/err")"

# --- JSON lines through a filter to a reader that stops: the pipe's close ends the follower
# with the status a closed pipe gives list (1), quietly.
"$mkhistory" "$h"
{
  "$tool" --history "$h" list -f -n 1 --format jsonl --server ENG_FS2 2>"$work/err2"
  echo "$?" >"$work/status"
} | {
  for _ in 1 2; do
    IFS= read -r line && echo "$line" >>"$work/out2"
  done
  exec 0<&-
  echo left >"$work/left"
} &
pipeline=$!
pids+=("$pipeline")
wait_for "$work/out2" '"server":"ENG_FS2"'
"$mkhistory" --append ACCT_FS1 "$(at 7)" "$h"
"$mkhistory" --append ENG_FS2 "$(at 7)" "$h"
# Whatever comes once the reader has left goes to a closed pipe.
wait_for "$work/left" '.'
"$mkhistory" --append ENG_FS2 "$(at 8)" "$h"
wait_for "$work/status" '.'
[ "$(cat "$work/status")" = 1 ] || fail "closed pipe: exit $(cat "$work/status")"
[ -s "$work/err2" ] && fail "closed pipe: $(cat "$work/err2")"
[ "$(wc -l <"$work/out2")" = 2 ] || fail "jsonl: $(cat "$work/out2")"
grep -q ACCT_FS1 "$work/out2" && fail "--server let another server through"
grep -q "\"abend_time\":\"1996-07-19T00:00:07" "$work/out2" || fail "jsonl row: $(cat "$work/out2")"

# --- A reader that leaves while nothing is appended (`list -f | head -1`): the follower ends by
# itself, with the same status and as quietly, instead of waiting for the next ABEND.
"$mkhistory" "$h"
rm -f "$work/status" "$work/out3"
{
  "$tool" --history "$h" list -f -n 2 --no-legend 2>"$work/err3" &
  echo "$!" >"$work/pid3"
  wait "$!"
  echo "$?" >"$work/status"
} | head -1 >"$work/out3" &
wait_for "$work/pid3" '.' && pids+=("$(cat "$work/pid3")")
wait_for "$work/status" '.'
[ "$(cat "$work/status")" = 1 ] || fail "reader gone: exit $(cat "$work/status")"
[ -s "$work/err3" ] && fail "reader gone: $(cat "$work/err3")"
[ "$(awk '{ print $1 }' "$work/out3")" = 10 ] || fail "reader gone: $(cat "$work/out3")"

# --- CSV: the heading once; SIGTERM ends it with status 0 and every row written.
"$mkhistory" "$h"
"$tool" --history "$h" list -f -n 0 --format csv >"$work/out3" 2>&1 &
pid=$!
pids+=("$pid")
wait_for "$work/out3" '^index,'
"$mkhistory" --append NEW_G "$(at 9)" "$h"
wait_for "$work/out3" 'NEW_G'
kill -TERM "$pid"
ended "$pid" || fail "SIGTERM: exit $?"
[ "$(wc -l <"$work/out3")" = 2 ] || fail "csv: $(cat "$work/out3")"

# --- A future --until ends the follow once the clock passes it.
"$tool" --history "$h" --now "$(date -u +%Y-%m-%dT%H:%M:%S)" list -f -n 0 \
  --until "$(date -u -d @$(($(date +%s) + 2)) +%Y-%m-%dT%H:%M:%S)" >"$work/out4" 2>&1 &
pid=$!
pids+=("$pid")
ended "$pid" || fail "a future --until: exit $?"

# --- Several files and a fleet directory where a server turns up later.
fleet=$work/fleet
mkdir -p "$fleet/FS1/VIGILOR"
"$mkhistory" --append FS1 "$(at 10)" "$fleet/FS1/VIGILOR/ABEND.HST"
"$tool" --histories "$fleet" list -f --format jsonl >"$work/out5" 2>"$work/err5" &
pid=$!
pids+=("$pid")
wait_for "$work/out5" '"server":"FS1"'
mkdir -p "$fleet/FS2/VIGILOR"
"$mkhistory" --append FS2 "$(at 11)" "$fleet/FS2/VIGILOR/ABEND.HST"
wait_for "$work/out5" "\"file\":\"$fleet/FS2/VIGILOR/ABEND.HST\".*\"server\":\"FS2\""
"$mkhistory" --append FS1 "$(at 12)" "$fleet/FS1/VIGILOR/ABEND.HST"
wait_for "$work/out5" '"server":"FS1"' 2
kill -INT "$pid"
ended "$pid" || fail "fleet: exit $?"
[ -s "$work/err5" ] && fail "fleet: $(cat "$work/err5")"

# --- What --follow cannot go with: usage errors.
for args in "-r" "--count" "--format json" "--until 1996-01-01" "--output $work/o"; do
  # shellcheck disable=SC2086
  "$tool" --history "$h" --now 1996-05-01 list -f $args >/dev/null 2>"$work/err6"
  status=$?
  [ "$status" = 2 ] || fail "list -f $args: exit $status"
  grep -q -- "follow" "$work/err6" || fail "list -f $args: $(cat "$work/err6")"
done

[ "$failures" = 0 ] && echo "follow: all cases passed"
exit $((failures > 0))
