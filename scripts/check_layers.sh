#!/usr/bin/env bash
# Fails when a source file includes a header of a layer it must not depend on. The table below
# is the one place that says which way the includes point; the root CMakeLists.txt repeats it
# in words.
#
# Usage: scripts/check_layers.sh [source root]   (default: the repository this script is in)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

# layer     may include
#   platform  what the C library and the old system gave: code page, DOS paths, files, time
#   files     the console's file names and where each is (files/console_files.h)
#   term      the terminal side of the interface kit (ui/term/): screen, backends, key decoder
#   ui        the interface kit over it: windows, dialogs, forms
#   core      a subsystem's file module: the .cpp files of its *_core library and their headers
#   screens   a subsystem's screens; "own-screens" is its own folder's screens only
#   shell     the main menu, the console state and main()
#   cli/tools vigilor-report and the build tools: the file modules, never a screen
read -r -d '' allowed <<'EOF' || true
platform  platform
files     platform files
term      platform term
ui        platform files term ui
core      platform files core
screens   platform files term ui core own-screens
shell     platform files term ui core screens shell
cli       platform files core cli
tools     platform files core tools
EOF

subsystems=(history siteconfig costs password paging reports)
folders=(platform files ui "${subsystems[@]}" shell cli tools)

is_subsystem() {
  local s
  for s in "${subsystems[@]}"; do [ "$s" = "$1" ] && return 0; done
  return 1
}

# The .cpp files of a folder's *_core libraries, as its CMakeLists.txt lists them.
core_sources() {
  local list=$root/$1/CMakeLists.txt
  [ -f "$list" ] || return 0
  tr '\n' ' ' <"$list" | grep -oE 'vigilor_library\([[:space:]]*[A-Za-z0-9_]+_core[^)]*\)' |
    grep -oE '[A-Za-z0-9_./-]+\.cpp' || true
}

declare -A core_file
for s in "${subsystems[@]}"; do
  for cpp in $(core_sources "$s"); do core_file["$s/${cpp%.cpp}"]=1; done
done

# Every include of every source file, read in one pass: includes[file] is a blank-separated list.
declare -A includes
while IFS=$'\t' read -r file inc; do
  includes[$file]+=" $inc"
done < <(cd "$root" && for folder in "${folders[@]}"; do
  [ -d "$folder" ] && find "$folder" -type f \( -name '*.h' -o -name '*.cpp' \)
done | xargs -r sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/; T; F; p' |
  paste - -)

# Sets `layer` to the layer of a source file (path relative to the root). No subshell, and
# each file's answer is kept, since most headers are included many times.
declare -A layer_cache
find_layer() {
  local file=$1 folder=${1%%/*} stem=${1%.*} inc
  if [ -n "${layer_cache[$file]:-}" ]; then
    layer=${layer_cache[$file]}
    return
  fi
  if [ "${file#ui/term/}" != "$file" ]; then
    layer=term
  elif ! is_subsystem "$folder"; then
    layer=$folder
  elif [ -n "${core_file[$stem]:-}" ]; then
    layer=core
  elif [ "${file##*.}" = h ] && [ ! -f "$root/$stem.cpp" ]; then
    # A header with no .cpp of its own belongs to the file module as long as it needs nothing
    # of a screen; otherwise it is a screen header and checked as one.
    layer=core
    for inc in ${includes[$file]:-}; do
      case ${inc%%/*} in ui | shell) layer=screens && break ;; esac
      if is_subsystem "${inc%%/*}" && [ -z "${core_file[${inc%.*}]:-}" ]; then
        layer=screens
        break
      fi
    done
  else
    layer=screens
  fi
  layer_cache[$file]=$layer
}

# rules[layer]: the layers it may include, from the table.
declare -A rules
while read -r layer_name layer_rules; do
  [ -n "$layer_name" ] && rules[$layer_name]=$layer_rules
done <<<"$allowed"

failures=0
for folder in "${folders[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r file; do
    file=${file#"$root"/}
    find_layer "$file"
    from=$layer
    may=${rules[$from]:-}
    if [ -z "$may" ]; then
      echo "layers: $file: no rule for layer '$from'" >&2
      failures=$((failures + 1))
      continue
    fi
    for inc in ${includes[$file]:-}; do
      target_folder=${inc%%/*}
      [ -f "$root/$inc" ] || continue  # not one of ours (or a generated file)
      find_layer "$inc"
      to=$layer
      ok=0
      for rule in $may; do
        if [ "$rule" = "$to" ]; then ok=1; fi
        if [ "$rule" = own-screens ] && [ "$to" = screens ] && [ "$target_folder" = "$folder" ]; then
          ok=1
        fi
      done
      if [ $ok -eq 0 ]; then
        echo "layers: $file ($from) includes $inc ($to); $from may include: $may" >&2
        failures=$((failures + 1))
      fi
    done
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done

if [ $failures -gt 0 ]; then
  echo "layers: $failures include(s) point the wrong way" >&2
  exit 1
fi
