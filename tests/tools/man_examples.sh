#!/usr/bin/env bash
# Every example of the man pages, run as it stands on the demo site (its site folder as the
# current directory, its SYS volume mapped): each must end with status 0 and give something,
# on standard output or as a new file.
set -uo pipefail
build=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
PATH=$build/cli:$build/shell:$PATH

# The demo site as make demo lays it out.
demo=$work/demo
mkdir -p "$demo/site" "$demo/sys/VIGILOR" "$demo/sys/SYSTEM"
"$build/tools/mkdemo_site" "$demo/site" || exit 1
"$build/tools/mkdemo_history" "$demo/sys/VIGILOR/ABEND.HST" || exit 1
"$build/tools/mkdemo_paging" "$demo/sys/VIGILOR/VGPAGE.INI" || exit 1

# The lines between .nf and .fi of each page's EXAMPLES section, roff escapes undone.
examples() {
  awk '
    /^\.SH / { in_examples = ($2 == "EXAMPLES"); next }
    in_examples && /^\.nf/ { in_block = 1; next }
    in_examples && /^\.fi/ { in_block = 0; next }
    in_examples && in_block && !/^\./ { print }
  ' "$1" | sed -e 's/\\-/-/g' -e 's/\\e/\\/g' -e "s/\\\\(aq/'/g" -e 's/\\(dq/"/g'
}

count=0
for page in "$source_dir"/man/*.[1-8]; do
  while IFS= read -r example; do
    [ -n "$example" ] || continue
    count=$((count + 1))
    run=$work/run$count
    cp -a "$demo" "$run"
    (cd "$run/site" && VIGILOR_VOLUME_SYS="$run/sys" bash -c "$example" </dev/null >"$work/out" 2>"$work/err")
    status=$?
    made=$(find "$run/site" -newer "$run/site/VIGILOR.CFG" -type f | head -n1)
    if [ "$status" -ne 0 ]; then
      echo "FAIL: $(basename "$page"): '$example' ended with status $status" >&2
      cat "$work/err" >&2
      failures=$((failures + 1))
    elif [ ! -s "$work/out" ] && [ -z "$made" ]; then
      echo "FAIL: $(basename "$page"): '$example' gave nothing on the demo site" >&2
      failures=$((failures + 1))
    fi
  done < <(examples "$page")
done
[ "$count" -gt 0 ] || { echo "FAIL: no examples found in $source_dir/man" >&2; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "man examples: $count ran"
