#!/usr/bin/env bash
# The package's upstream version (debian/changelog, 5.10 of 5.10-1) is CMake's project(VERSION);
# the package build and make test both run this.
set -euo pipefail
cd "$(dirname "$0")/.."
debian=$(sed -n '1s/^vigilor (\([^)]*\)).*/\1/p' debian/changelog)
upstream=${debian%-*}
cmake=$(sed -n 's/^project(vigilor VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ -z "$debian" ] || [ "$upstream" = "$debian" ]; then
  echo "check_version: debian/changelog's first line gives no version upstream-revision" >&2
  exit 1
fi
if [ "$upstream" != "$cmake" ]; then
  echo "check_version: debian/changelog has $debian, CMakeLists.txt project(VERSION) ${cmake:-none}" >&2
  exit 1
fi
echo "check_version: $debian"
