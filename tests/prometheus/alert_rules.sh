#!/usr/bin/env bash
# The alerting rules: promtool check rules, and promtool test rules over the unit tests of every
# rule. Skipped (status 77) where Debian's prometheus package, which holds promtool, is missing.
set -uo pipefail
source_dir=$1
if ! command -v promtool >/dev/null; then
  echo "SKIP: promtool is not installed (Debian package prometheus; scripts/deps.sh test)"
  exit 77
fi
promtool check rules "$source_dir/share/prometheus/vigilor-alerts.yml" &&
  promtool test rules "$source_dir/tests/prometheus/vigilor-alerts.test.yml"
