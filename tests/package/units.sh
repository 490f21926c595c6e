#!/usr/bin/env bash
# The metrics service and timer: systemd-analyze verify passes on copies whose ExecStart names the
# built program (a program that is not there fails it), every man page they name exists, and the
# service's command line, with the shipped /etc/default file's values, writes the metrics file
# as the service would: as root with no capability but CAP_DAC_READ_SEARCH, without new
# privileges and with the unit's umask, from a history that only its owner (nobody) may read.
#
# Usage: units.sh <source dir> <vigilor-report> <mkdemo_history>
set -uo pipefail
source_dir=$(cd "$1" && pwd)
program=$(realpath "$2")
mkdemo=$3
units=$source_dir/share/systemd
defaults=$source_dir/share/default/vigilor-metrics
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# verify_copy PROGRAM: systemd-analyze verify over copies of both units run PROGRAM.
verify_copy() {
  mkdir -p "$tmp/units"
  sed -e "s|^ExecStart=/usr/bin/vigilor-report |ExecStart=$1 |" \
    -e "s|^EnvironmentFile=.*|EnvironmentFile=$defaults|" \
    "$units/vigilor-metrics.service" >"$tmp/units/vigilor-metrics.service"
  cp "$units/vigilor-metrics.timer" "$tmp/units/"
  systemd-analyze verify --man=no "$tmp/units/vigilor-metrics.service" \
    "$tmp/units/vigilor-metrics.timer" >"$tmp/verify.txt" 2>&1
}
verify_copy "$program" || fail "systemd-analyze verify: $(cat "$tmp/verify.txt")"
verify_copy "$tmp/no-such-program" && fail "verify passes with a program that is not there"
grep -q "^ExecStart=/usr/bin/vigilor-report " "$units/vigilor-metrics.service" ||
  fail "ExecStart does not run /usr/bin/vigilor-report"
for unit in "$units"/vigilor-metrics.*; do
  while read -r page; do
    [ -f "$source_dir/man/$page" ] || fail "$(basename "$unit") names man:$page, not in man/"
  done < <(sed -n 's/^Documentation=.*man:\([^ (]*\)(\([0-9]\)).*/\1.\2/p' "$unit")
done

# The service's command, as systemd expands it: $NAME split at blanks, ${NAME} one word.
mkdir -p "$tmp/sys/VIGILOR" "$tmp/out"
"$mkdemo" "$tmp/sys/VIGILOR/ABEND.HST" >/dev/null || fail "mkdemo_history"
chown -R nobody "$tmp/sys"
chmod -R go-rwx "$tmp/sys"
(
  set -a
  # shellcheck source=/dev/null
  source "$defaults"
  set +a
  VIGILOR_VOLUME_SYS=$tmp/sys
  VIGILOR_METRICS_OUTPUT=$tmp/out/vigilor.prom
  line=$(sed -n 's/^ExecStart=//p' "$units/vigilor-metrics.service")
  args=()
  for word in $line; do
    case $word in
      '${'*'}') name=${word:2:-1} && args+=("${!name}") ;;
      '$'*) name=${word:1} && read -r -a split <<<"${!name}" && args+=("${split[@]}") ;;
      *) args+=("$word") ;;
    esac
  done
  args[0]=$program
  umask "$(sed -n 's/^UMask=//p' "$units/vigilor-metrics.service")"
  caps=$(sed -n 's/^CapabilityBoundingSet=//p' "$units/vigilor-metrics.service" |
    tr 'A-Z' 'a-z' | sed 's/cap_//g; s/ /,+/g')
  setpriv --bounding-set "-all,+$caps" --inh-caps=-all --no-new-privs "${args[@]}"
) || fail "the service's command failed"
out=$tmp/out/vigilor.prom
if [ -f "$out" ]; then
  grep -q '^vigilor_abends_total{server="' "$out" || fail "vigilor.prom holds no ABEND counter"
  [ "$(stat -c %a "$out")" = 644 ] || fail "vigilor.prom has mode $(stat -c %a "$out"), not 644"
  [ -z "$(find "$tmp/out" -mindepth 1 ! -name vigilor.prom)" ] || fail "a temporary file stayed"
else
  fail "no $out"
fi

[ "$failures" -eq 0 ] && echo "units: ok"
exit $((failures > 0))
