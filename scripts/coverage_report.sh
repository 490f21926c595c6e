#!/usr/bin/env bash
# Line and branch coverage per file from a --coverage build whose tests have run, and the totals
# of the groups the project watches. It reports; it never fails on a figure.
#
# Usage: scripts/coverage_report.sh <coverage build dir> <jobs>
set -euo pipefail
build=$1
jobs=$2
cd "$(dirname "$0")/.."

common=(-r . --object-directory "$build" -j "$jobs" --exclude 'tests/' --exclude 'tools/'
        --exclude 'bench/' --exclude "$build/" --exclude-unreachable-branches
        --exclude-throw-branches)
gcovr "${common[@]}" --json-summary "$build/coverage.json" --txt "$build/coverage-lines.txt"
gcovr "${common[@]}" -b --txt "$build/coverage-branches.txt" >/dev/null
cat "$build/coverage-lines.txt"
echo "(branches per file: $build/coverage-branches.txt)"

# The subsystems' file modules: the sources of each folder's *_core library.
core=()
for dir in history siteconfig costs password paging reports; do
  for cpp in $(tr '\n' ' ' <"$dir/CMakeLists.txt" |
    grep -oE 'vigilor_library\([[:space:]]*[A-Za-z0-9_]+_core[^)]*\)' | grep -oE '[A-Za-z0-9_]+\.cpp'); do
    core+=("$dir/${cpp%.cpp}")
  done
done

python3 - "$build/coverage.json" "${core[@]}" <<'PY'
import json, sys
files = json.load(open(sys.argv[1]))["files"]
core = set(sys.argv[2:])
groups = {
    "platform/": lambda f: f.startswith("platform/"),
    "file modules (*_core)": lambda f: f.rsplit(".", 1)[0] in core,
    "reports/": lambda f: f.startswith("reports/"),
    "everything above": lambda f: True,
}
def pct(a, b):
    return f"{100.0 * a / b:5.1f}%" if b else "    -"
print(f"{'group':24} {'lines':>16} {'branches':>16}")
for name, test in groups.items():
    chosen = [f for f in files if test(f["filename"])]
    lc = sum(f["line_covered"] for f in chosen); lt = sum(f["line_total"] for f in chosen)
    bc = sum(f["branch_covered"] for f in chosen); bt = sum(f["branch_total"] for f in chosen)
    print(f"{name:24} {pct(lc, lt)} {lc:4}/{lt:<5} {pct(bc, bt)} {bc:4}/{bt:<5}")
PY
