#!/usr/bin/env bash
# Installs or removes the files of scripts/install_files.txt under $DESTDIR$PREFIX.
#
# Usage: scripts/install.sh install|uninstall [--from DIR]
#   --from DIR  where the built files are instead of build/ (the build products' folder)
# Uninstall removes exactly the listed files (a missing one is no error) and the project's own
# directory share/vigilor when nothing else is left in it; the shared directories stay.
set -euo pipefail
action=${1:?install or uninstall}
from=build
if [ "${2:-}" = --from ]; then from=${3:?a directory}; fi
[ "$action" != install ] || from=$(cd "$from" && pwd)
cd "$(dirname "$0")/.."
root="${DESTDIR:-}${PREFIX:-/usr/local}"

own_dirs=()
while read -r mode source destination; do
  case $mode in '' | '#'*) continue ;; esac
  case $source in build/*) source=$from/${source#build/} ;; esac
  target=$root/$destination
  case $action in
    install)
      install -d "$(dirname "$target")"
      install -m "$mode" "$source" "$target"
      ;;
    uninstall)
      rm -f "$target"
      case $(dirname "$destination") in */vigilor) own_dirs+=("$(dirname "$target")") ;; esac
      ;;
    *)
      echo "install.sh: unknown action \"$action\" (install, uninstall)" >&2
      exit 2
      ;;
  esac
done <scripts/install_files.txt
for dir in "${own_dirs[@]}"; do
  [ -d "$dir" ] && rmdir --ignore-fail-on-non-empty "$dir"
done
exit 0
