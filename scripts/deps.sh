#!/usr/bin/env bash
# Checks the Debian packages that the build, the tests and the benchmarks need;
# installs the missing ones when run as root, otherwise prints the apt-get line.
set -euo pipefail
packages=(
  g++ cmake ninja-build make pkg-config
  libncurses-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  tmux procps strace
  man-db groff-base
  clang libclang-rt-14-dev
  dialog
  clang-tidy clang-format gcovr
  nlohmann-json3-dev libcli11-dev
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "deps: missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
