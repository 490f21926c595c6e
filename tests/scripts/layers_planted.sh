#!/usr/bin/env bash
# The layer check on a copy of the source tree with one include planted at a time: every
# include against the allowed directions fails the check and is named, the allowed ones pass.
set -euo pipefail
src=$1
check=$src/scripts/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folders=(platform files ui history siteconfig costs password paging reports shell cli tools)

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  for f in "${folders[@]}"; do cp -r "$src/$f" "$work/tree/$f"; done
}

# file that gets the include | header it includes | pass or fail
cases=(
  "platform/planted.h|ui/kit.h|fail"
  "ui/planted.h|shell/console.h|fail"
  "ui/term/planted.h|ui/kit.h|fail"
  "ui/term/planted.h|ui/keys.h|fail"
  "ui/term/planted.h|ui/term/screen.h|pass"
  "ui/planted.h|ui/term/screen.h|pass"
  "ui/planted.h|history/history_file.h|fail"
  "history/history_file.cpp|ui/keys.h|fail"
  "history/history_file.cpp|history/history_browser.h|fail"
  "history/planted.cpp|shell/console.h|fail"
  "history/planted.cpp|siteconfig/business_hours.h|fail"
  "cli/planted.cpp|ui/kit.h|fail"
  "cli/planted.cpp|siteconfig/business_hours.h|fail"
  "tools/planted.cpp|shell/main_menu.h|fail"
  "platform/planted.h|files/console_files.h|fail"
  "files/planted.h|ui/kit.h|fail"
  "history/planted.cpp|history/history_browser.h|pass"
  "history/planted.cpp|siteconfig/site_config.h|pass"
  "cli/planted.cpp|history/history_file.h|pass"
  "shell/planted.cpp|reports/report_writer.h|pass"
  "ui/planted.cpp|files/console_files.h|pass"
)

failed=0
fresh_copy
if ! bash "$check" "$work/tree" >"$work/out" 2>&1; then
  echo "the unchanged tree fails the check:" && cat "$work/out"
  failed=1
fi
for c in "${cases[@]}"; do
  IFS='|' read -r file header expect <<<"$c"
  fresh_copy
  printf '#include "%s"\n' "$header" >>"$work/tree/$file"
  if bash "$check" "$work/tree" >"$work/out" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expect" ]; then
    echo "$file including $header: expected $expect, got $got"
    cat "$work/out"
    failed=1
  elif [ "$got" = fail ] && ! grep -q "^layers: $file .*includes $header " "$work/out"; then
    echo "$file including $header failed without naming the include:"
    cat "$work/out"
    failed=1
  fi
done
exit $failed
