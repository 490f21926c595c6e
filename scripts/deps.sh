#!/usr/bin/env bash
# Checks the Debian packages that one make target needs; installs the missing ones when run as
# root, otherwise prints the apt-get line for those and no others.
#
# Usage: scripts/deps.sh [--list] <target>...   (no target: every group)
#   build    compiling the two programs and the help file (make build, make install)
#   deb      build + the Debian packaging tools (make deb)
#   test     build + what make test runs: tests, fuzz smoke, the terminal, the package check,
#            the unit-file check and the monitoring engine of the end-to-end test
#   lint     build + clang-tidy (over the tests and benchmarks too)
#   bench    build + the benchmark library
#   coverage build + the test libraries and tools + gcovr
# --list prints the packages of the targets, one a line, and checks nothing.
set -euo pipefail

group_build=(g++ cmake ninja-build make pkg-config libncurses-dev nlohmann-json3-dev libcli11-dev
  libpcre2-dev)
group_deb=(dpkg-dev debhelper)
group_tests=(libgtest-dev libgmock-dev googletest tmux procps strace man-db groff-base mandoc
  dialog bash-completion)
group_test=("${group_tests[@]}" clang libclang-rt-14-dev clang-format "${group_deb[@]}" lintian
  systemd prometheus prometheus-node-exporter python3)
group_lint=(clang clang-tidy "${group_tests[@]}" libbenchmark-dev)
group_bench=(libbenchmark-dev strace)
group_coverage=("${group_tests[@]}" gcovr)

list=0
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
[ $# -gt 0 ] || set -- build deb test lint bench coverage

packages=("${group_build[@]}")
for target in "$@"; do
  case $target in
    build) ;;
    deb) packages+=("${group_deb[@]}") ;;
    test) packages+=("${group_test[@]}") ;;
    lint) packages+=("${group_lint[@]}") ;;
    bench) packages+=("${group_bench[@]}") ;;
    coverage) packages+=("${group_coverage[@]}") ;;
    *)
      echo "deps: unknown target \"$target\" (build, deb, test, lint, bench, coverage)" >&2
      exit 2
      ;;
  esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
if [ "$list" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "deps ($*): installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Installing a package starts no service of it (Prometheus and its node exporter would
  # otherwise listen on every address of a machine without an init policy of its own).
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
    chmod 0755 /usr/sbin/policy-rc.d
    trap 'rm -f /usr/sbin/policy-rc.d' EXIT
  fi
  apt-get update -qq || true
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "deps ($*): missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
