#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree under build/deb/ (dpkg-buildpackage
# writes the .deb, .changes and .buildinfo beside that copy) and leaves
# build/vigilor_<version>_<arch>.deb; then lintian, when it is installed, checks the package and
# fails on an error (its report: build/deb/lintian.txt).
#
# Usage: scripts/make_deb.sh <jobs>
set -euo pipefail
jobs=${1:-$(nproc)}
cd "$(dirname "$0")/.."
scripts/check_version.sh >/dev/null
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
work=build/deb
tree=$work/vigilor-${version%-*}
rm -rf "$work"
mkdir -p "$tree"

# The copy: what git knows of (tracked files and new ones it does not ignore), or without git
# everything but build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$tree"
else
  tar --exclude=./build -cf - . | tar -xf - -C "$tree"
fi

echo "deb: dpkg-buildpackage in $tree (log: $work/build.log)"
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1; then
  tail -n 40 "$work/build.log" >&2
  echo "deb: the package build failed (whole log: $work/build.log)" >&2
  exit 1
fi
deb=vigilor_${version}_${arch}.deb
cp "$work/$deb" "build/$deb"
echo "deb: build/$deb"

if ! command -v lintian >/dev/null; then
  echo "deb: lintian is not installed, the package is not checked (scripts/deps.sh test)"
  exit 0
fi
status=0
lintian --fail-on error --display-info --tag-display-limit 0 \
  "$work/vigilor_${version}_${arch}.changes" >"$work/lintian.txt" 2>&1 || status=$?
cat "$work/lintian.txt"
[ "$status" -eq 0 ] || echo "deb: lintian reports errors" >&2
exit "$status"
