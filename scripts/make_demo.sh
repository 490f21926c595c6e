#!/usr/bin/env bash
# Lays out a demo site under BUILD/demo (the site folder with VIGILOR.CFG and VIGILOR.CST, and a
# SYS volume with VIGILOR/ and SYSTEM/) and runs the console there. Files that exist are kept, so
# what you change in the demo stays; `rm -rf BUILD/demo` starts afresh.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
tools=$build/release/tools
demo=$build/demo
mkdir -p "$demo/site" "$demo/sys/VIGILOR" "$demo/sys/SYSTEM"

run_tool() {
  local tool=$1 target=$2
  shift 2
  if [ -e "$target" ]; then return 0; fi
  if [ -x "$tools/$tool" ]; then
    "$tools/$tool" "$@"
  else
    echo "demo: $tool is not built; $target left out" >&2
  fi
}
run_tool mkdemo_site "$demo/site/VIGILOR.CFG" "$demo/site"
run_tool mkdemo_history "$demo/sys/VIGILOR/ABEND.HST" "$demo/sys/VIGILOR/ABEND.HST"
# A second, busier history in which the same faults recur (SYS:\VIGILOR\FLEET.HST at the
# console's prompt; F9 in its list shows the groups).
run_tool mkdemo_history "$demo/sys/VIGILOR/FLEET.HST" --repeats "$demo/sys/VIGILOR/FLEET.HST"
run_tool mkdemo_paging "$demo/sys/VIGILOR/VGPAGE.INI" "$demo/sys/VIGILOR/VGPAGE.INI"

cd "$demo/site"
export VIGILOR_VOLUME_SYS="$demo/sys"
export VIGILOR_LPT1="${VIGILOR_LPT1:-$demo/printer.out}"
printer_line="demo: a report to \"Printer\" is written to $VIGILOR_LPT1 (VIGILOR_LPT1)"
if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo: laid out in $demo; run it on a terminal: make demo" >&2
  echo "$printer_line" >&2
  exit 0
fi
# Said again when the console ends, since its screen covers what was written before it.
echo "$printer_line" >&2
status=0
"$build/vigilor" || status=$?
echo "$printer_line" >&2
exit "$status"
