#!/usr/bin/env bash
# vigilor-report's report on a terminal is UTF-8 with LF line ends, so its box rules read as
# rules; into a pipe it stays the console's bytes.
source "$(dirname "$0")/lib.sh"
build=$2
tool=$build/cli/vigilor-report
site=$TMUX_WORK/demo
make_site "$site"
"$build/tools/mkdemo_history" "$site/sys/VIGILOR/ABEND.HST" >/dev/null
"$build/tools/mkdemo_site" "$site/site" >/dev/null
args=(--history "$site/sys/VIGILOR/ABEND.HST" --now 2026-12-01 report --option cost --entries 0
      --site "$site/site")

# Both names of standard output, "-" (the default) and /dev/stdout, are the terminal.
all_text() { tmux_cmd capture-pane -p -S - -t main; }
for output in - /dev/stdout; do
  printf '#!/usr/bin/env bash\nexec %q' "$tool" >"$TMUX_WORK/run_report"
  printf ' %q' "${args[@]}" --output "$output" >>"$TMUX_WORK/run_report"
  chmod +x "$TMUX_WORK/run_report"
  tmux_cmd kill-server >/dev/null 2>&1 || true
  tmux_start "$site/site" "$TMUX_WORK/run_report"
  expect_exit 0
  # The whole report, scrolled off the 25 rows included.
  all_text | grep -qF "═════════════" || fail "no box rule on the terminal (--output $output)"
  all_text | grep -qF "Downtime Cost Analysis Overview" || fail "no report on the terminal (--output $output)"
done

# Into a pipe: code page 437 and CR LF, as the console writes them.
for output in - /dev/stdout; do
  "$tool" "${args[@]}" --output "$output" | cat >"$TMUX_WORK/piped"
  LC_ALL=C grep -q $'^\xd5\xcd\xcd\xcd.*\xb8\r$' "$TMUX_WORK/piped" ||
    fail "a pipe did not get the console's bytes (--output $output)"
done
echo "report_terminal: ok"
