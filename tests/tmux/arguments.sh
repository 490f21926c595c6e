#!/usr/bin/env bash
# --help and --version print and end without taking the terminal: no alternate screen, the
# terminal modes as they were, status 0; --check answers without a terminal too, with its
# status; any other argument still starts the console.
source "$(dirname "$0")/lib.sh"
console=$1
site=$TMUX_WORK/demo
make_site "$site"

for case in "--help|usage: vigilor [--help | --version | --check]" "--version|vigilor v5.10"; do
  arg=${case%%|*} text=${case#*|}
  printf '#!/usr/bin/env bash\nexec %q %q\n' "$console" "$arg" >"$TMUX_WORK/with_arg"
  chmod +x "$TMUX_WORK/with_arg"
  rm -f "$TMUX_WORK/status"
  tmux_start "$site/site" "$TMUX_WORK/with_arg" "VIGILOR_VOLUME_SYS=$site/sys"
  expect_exit 0
  wait_for "$text"
  tmux_cmd kill-server
done

# Without a terminal at all they still answer (the kit could not start there).
out=$(TERM= "$console" --version </dev/null 2>&1) || fail "--version without a terminal: $out"
[ "$out" = "vigilor v5.10
Copyright (C) 1994-2026 Vigilor Systems. All rights reserved." ] || fail "--version printed: $out"
if "$console" --help >/dev/full 2>"$TMUX_WORK/err"; then fail "--help into a full device succeeded"; fi
grep -qF "vigilor: standard output: write failed" "$TMUX_WORK/err" || fail "no write error message"

# --check from the site's directory: 1 while a file the console needs cannot serve, 0 once every
# one can, 2 when only one it runs without cannot.
help=$(find "$2" -name VIGILOR.HLP -print -quit)
[ -n "$help" ] || fail "no VIGILOR.HLP in the build tree"
cp "$help" "$site/site/"
set +e
out=$(cd "$site/site" && env -u VIGILOR_VOLUME_SYS TERM= "$console" --check </dev/null 2>&1)
status=$?
set -e
[ "$status" = 1 ] || fail "--check without the volume: status $status"
grep -qxF 'ABEND.HST: SYS:\VIGILOR\ABEND.HST: volume SYS: is not mapped (set VIGILOR_VOLUME_SYS)' <<<"$out" ||
  fail "--check printed: $out"
: >"$site/sys/VIGILOR/ABEND.HST"
out=$(cd "$site/site" && VIGILOR_VOLUME_SYS=$site/sys TERM= "$console" --check </dev/null 2>&1) ||
  fail "--check on a whole site failed: $out"
grep -qxF "ABEND.HST: SYS:\\VIGILOR\\ABEND.HST -> $site/sys/VIGILOR/ABEND.HST: ok" <<<"$out" ||
  fail "--check printed: $out"
grep -qxF "vigilor --check: every file can serve the console" <<<"$out" || fail "--check printed: $out"
# Without the help file the console still runs (F1 has nothing to show): 2, and the last line
# says which file and which screen.
mv "$site/site/VIGILOR.HLP" "$TMUX_WORK/VIGILOR.HLP"
set +e
out=$(cd "$site/site" && VIGILOR_VOLUME_SYS=$site/sys PATH=/usr/bin:/bin TERM= "$console" --check </dev/null 2>&1)
status=$?
set -e
mv "$TMUX_WORK/VIGILOR.HLP" "$site/site/VIGILOR.HLP"
[ "$status" = 2 ] || fail "--check without the help file: status $status: $out"
grep -qE "^vigilor --check: the console can run, but 1 of 6 files cannot serve it: VIGILOR.HLP \(the help of F1\)$" <<<"$out" ||
  fail "--check printed: $out"

# Another argument is ignored: the console starts as without it.
printf '#!/usr/bin/env bash\nexec %q --history /nowhere\n' "$console" >"$TMUX_WORK/with_arg"
rm -f "$TMUX_WORK/status"
tmux_start "$site/site" "$TMUX_WORK/with_arg" "VIGILOR_VOLUME_SYS=$site/sys"
exit_from_menu
echo "arguments: ok"
