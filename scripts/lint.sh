#!/usr/bin/env bash
# clang-tidy over the sources with the checks of .clang-tidy, every finding an error.
#
# Usage: scripts/lint.sh <build dir> <jobs> [base]
# With a base commit only the translation units changed since it are checked (a changed header
# brings the files that include it); without one, or when .clang-tidy itself changed, all are.
# A whole run costs about five CPU-minutes, which on two cores would take CI past its budget
# next to make test, so CI checks what the last commit changed.
set -euo pipefail
build=$1
jobs=$2
base=${3:-}
cd "$(dirname "$0")/.."

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVIGILOR_BENCH=ON >/dev/null
db=$build/compile_commands.json

# Every translation unit of the build, relative to the source root.
mapfile -t units < <(sed -nE 's|^[[:space:]]*"file": "'"$PWD"'/(.*)",?$|\1|p' "$db" | sort -u)

selected=()
if [ -n "$base" ] && git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  mapfile -t changed < <(git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.h' .clang-tidy)
  if printf '%s\n' "${changed[@]}" | grep -qx '.clang-tidy'; then
    selected=("${units[@]}")
  else
    declare -A pick
    for f in "${changed[@]}"; do
      case $f in
        *.cpp) pick[$f]=1 ;;
        *.h)
          for u in "${units[@]}"; do
            grep -q "#include \"$f\"" "$u" && pick[$u]=1
          done
          ;;
      esac
    done
    for u in "${units[@]}"; do [ -n "${pick[$u]:-}" ] && selected+=("$u"); done
  fi
  echo "lint: ${#selected[@]} of ${#units[@]} files (changed since $(git rev-parse --short "$base"))"
else
  selected=("${units[@]}")
  echo "lint: all ${#units[@]} files"
fi
[ ${#selected[@]} -eq 0 ] && exit 0

# Each file's findings are printed together; the run fails if any file has one.
status=0
printf '%s\n' "${selected[@]}" |
  xargs -P "$jobs" -I{} sh -c 'out=$(clang-tidy -p "$0" --quiet "{}" 2>&1) || { printf "%s\n" "$out"; exit 1; }' "$build" ||
  status=$?
if [ $status -ne 0 ]; then
  echo "lint: clang-tidy found problems" >&2
  exit 1
fi
