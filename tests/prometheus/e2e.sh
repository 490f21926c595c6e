#!/usr/bin/env bash
# End to end with Debian's node exporter and Prometheus: the metrics written for the textfile
# collector arrive in Prometheus with the values `availability` gives for the same history and
# window, and an ABEND appended to the history makes the "server ABENDed" alert fire for that
# server alone. Both servers listen on free ports of 127.0.0.1, run as nobody, and are ended by
# their process ids on every way out. Skipped (status 77) without the packages.
#
# Usage: e2e.sh <source dir> <vigilor-report> <mkdemo_history>
set -uo pipefail
source_dir=$(cd "$1" && pwd)
report=$2
mkdemo=$3
for program in prometheus prometheus-node-exporter python3; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIP: $program is not installed (Debian packages prometheus, prometheus-node-exporter," \
      "python3; scripts/deps.sh test installs them)"
    exit 77
  fi
done
query() { python3 "$source_dir/tests/prometheus/e2e_query.py" "$@"; }
started=$SECONDS

tmp=$(mktemp -d)
chmod 0755 "$tmp"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() {
  echo "FAIL: $*" >&2
  for log in "$tmp"/*.log; do [ -f "$log" ] && { echo "---- $log" >&2; tail -n 20 "$log" >&2; }; done
  exit 1
}
# A simple command (not a function) put in the background: $! is the server's own pid, for
# setpriv executes it in place.
as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

history=$tmp/ABEND.HST
textfile=$tmp/textfile
mkdir -p "$textfile" "$tmp/data"
chown nobody "$tmp/data"
"$mkdemo" "$history" >/dev/null || fail "mkdemo_history"
now=1996-05-01T00:00:00 # the demo history's last ABEND is in April 1996
metrics() { "$report" --history "$history" --now "$now" metrics --output "$textfile/vigilor.prom"; }
metrics || fail "vigilor-report metrics"

exporter_port=$(query free-port)
"${as_nobody[@]}" prometheus-node-exporter --collector.disable-defaults --collector.textfile \
  --collector.textfile.directory="$textfile" --web.disable-exporter-metrics \
  --web.listen-address="127.0.0.1:$exporter_port" >"$tmp/node-exporter.log" 2>&1 &
pids+=($!)

prometheus_port=$(query free-port)
cat >"$tmp/prometheus.yml" <<YAML
global:
  scrape_interval: 1s
  evaluation_interval: 1s
rule_files:
  - $source_dir/share/prometheus/vigilor-alerts.yml
scrape_configs:
  - job_name: vigilor
    static_configs:
      - targets: ['127.0.0.1:$exporter_port']
YAML
"${as_nobody[@]}" prometheus --config.file="$tmp/prometheus.yml" --storage.tsdb.path="$tmp/data" \
  --web.listen-address="127.0.0.1:$prometheus_port" >"$tmp/prometheus.log" 2>&1 &
pids+=($!)
url=http://127.0.0.1:$prometheus_port

# The first samples of both demo servers, then every value against availability's.
query wait "$url" vigilor_availability_ratio 2 60 || fail "no samples in Prometheus"
"$report" --history "$history" --now "$now" availability --since -30d --format json \
  >"$tmp/window.json" || fail "availability --since -30d"
"$report" --history "$history" --now "$now" availability --format json >"$tmp/whole.json" ||
  fail "availability"
query compare "$url" "$tmp/window.json" "$tmp/whole.json" || fail "the values differ"

# No ABEND is new yet; then one of ENG_FS2 is appended (inside the window, recorded late).
query wait "$url" 'ALERTS{alertname="VigilorServerAbended"}' 0 1 || fail "an ABEND alert before"
"$mkdemo" --append ENG_FS2 "$(date -u -d 1996-04-29T12:00:00 +%s)" "$history" ||
  fail "mkdemo_history --append"
metrics || fail "vigilor-report metrics after the append"
query wait "$url" 'vigilor_abends_total{server="ENG_FS2"} == 6' 1 60 ||
  fail "the new count did not arrive"
query wait-alert "$url" VigilorServerAbended ENG_FS2 60 || fail "the alert"

echo "prometheus end to end: ok ($((SECONDS - started)) s)"
