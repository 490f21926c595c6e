#!/usr/bin/env bash
# make install's file list against CMake's install rules, and make uninstall against both:
# the two installs under the same prefix hold the same files with the same modes and bytes, and
# uninstall leaves nothing of them but keeps what else the shared directories hold.
#
# Usage: install_files.sh <source dir> <build dir> <vigilor> <vigilor-report> <VIGILOR.HLP>
set -uo pipefail
source_dir=$1
build_dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The build products where make build leaves them.
mkdir -p "$tmp/from"
cp "$3" "$4" "$5" "$tmp/from/"

listing() { (cd "$1" && find . -mindepth 1 -printf '%y %m %P\n' | sort); }

DESTDIR=$tmp/make PREFIX=/usr "$source_dir/scripts/install.sh" install --from "$tmp/from" ||
  fail "install.sh install"
DESTDIR=$tmp/cmake cmake --install "$build_dir" --prefix /usr >/dev/null || fail "cmake --install"
if ! diff <(listing "$tmp/make") <(listing "$tmp/cmake") >"$tmp/diff"; then
  fail "make install and cmake --install differ (< make, > cmake):"
  cat "$tmp/diff" >&2
fi
while read -r path; do
  cmp -s "$tmp/make/$path" "$tmp/cmake/$path" || fail "$path: other bytes"
done < <(cd "$tmp/make" && find . -type f)
[ -x "$tmp/make/usr/bin/vigilor" ] && [ -f "$tmp/make/usr/share/vigilor/VIGILOR.HLP" ] ||
  fail "the console or its help file is missing"

# Uninstall: a file of another package in a shared directory stays, and so do the directories;
# a second uninstall (nothing left to remove) succeeds too.
echo other >"$tmp/make/usr/share/man/man1/other.1"
for round in 1 2; do
  DESTDIR=$tmp/make PREFIX=/usr "$source_dir/scripts/install.sh" uninstall ||
    fail "uninstall, round $round"
done
left=$(cd "$tmp/make" && find . -type f)
[ "$left" = ./usr/share/man/man1/other.1 ] || fail "after uninstall: ${left:-nothing} left"
[ -d "$tmp/make/usr/bin" ] || fail "uninstall removed the shared bin/"
[ ! -e "$tmp/make/usr/share/vigilor" ] || fail "uninstall left share/vigilor/"

[ "$failures" -eq 0 ] && echo "install files: ok"
exit $((failures > 0))
