"""Questions the end-to-end test asks a Prometheus server on 127.0.0.1 over its HTTP API.

  e2e_query.py free-port
  e2e_query.py wait URL QUERY COUNT SECONDS    until QUERY has COUNT series (exit 1 at the limit)
  e2e_query.py compare URL WINDOW_JSON WHOLE_JSON
      the scraped metrics per server against `availability --format json` of the same window
      and of the whole history
  e2e_query.py wait-alert URL ALERT SERVER SECONDS
      until ALERT fires; then it must fire for SERVER alone
"""
import json
import socket
import sys
import time
import urllib.parse
import urllib.request


def query(url, promql):
    address = url + "/api/v1/query?" + urllib.parse.urlencode({"query": promql})
    with urllib.request.urlopen(address, timeout=5) as response:
        answer = json.load(response)
    if answer.get("status") != "success":
        raise RuntimeError(f"{promql}: {answer}")
    return answer["data"]["result"]


def poll(url, promql, done, seconds):
    """The result of promql once done(result) holds, or None when the time runs out."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            result = query(url, promql)
            if done(result):
                return result
        except OSError:
            pass  # not listening yet
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.2)


def by_server(result):
    return {r["metric"].get("server", ""): float(r["value"][1]) for r in result}


def compare(url, window_path, whole_path):
    with open(window_path) as f:
        window = json.load(f)
    with open(whole_path) as f:
        whole = json.load(f)
    failures = []

    def check(metric, expected):
        got = by_server(query(url, metric))
        if got != expected:
            failures.append(f"{metric}: Prometheus has {got}, availability says {expected}")

    def figures(report, field):
        return {s["server"]: float(s[field]) for s in report["servers"] if s[field] is not None}

    check("vigilor_availability_ratio", figures(window, "availability"))
    check("vigilor_mttr_seconds", figures(window, "mttr_seconds"))
    check("vigilor_mtbf_seconds", figures(window, "mtbf_seconds"))
    check("vigilor_abends_total", figures(whole, "abends"))
    check("vigilor_downtime_seconds_total", figures(whole, "downtime_seconds"))
    check("vigilor_metrics_window_seconds", {"": float(window["period_seconds"])})
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


def main(argv):
    if argv[1] == "free-port":
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            print(s.getsockname()[1])
        return 0
    if argv[1] == "wait":
        url, promql, count, seconds = argv[2], argv[3], int(argv[4]), float(argv[5])
        if poll(url, promql, lambda r: len(r) == count, seconds) is None:
            print(f"FAIL: {promql} had not {count} series after {seconds:g} s", file=sys.stderr)
            return 1
        return 0
    if argv[1] == "compare":
        return compare(argv[2], argv[3], argv[4])
    if argv[1] == "wait-alert":
        url, alert, server, seconds = argv[2], argv[3], argv[4], float(argv[5])
        promql = f'ALERTS{{alertname="{alert}",alertstate="firing"}}'
        result = poll(url, promql, lambda r: len(r) > 0, seconds)
        if result is None:
            print(f"FAIL: {alert} did not fire within {seconds:g} s", file=sys.stderr)
            return 1
        servers = sorted(r["metric"].get("server", "") for r in result)
        if servers != [server]:
            print(f"FAIL: {alert} fires for {servers}, not for {server} alone", file=sys.stderr)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
