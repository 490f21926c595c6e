#!/usr/bin/env bash
# The Debian package that make deb left in build/, unpacked with dpkg-deb -x into a temporary
# directory (never installed): its files are those an administrator expects, and the programs
# run from there: --version, --help, the man pages, metrics over the demo history, and the
# console on a demo site in another directory, finding its help file beside itself.
#
# Usage: deb_contents.sh <source dir> <build dir of this test run>
# Without a package (make deb not run) the test is skipped (status 77).
source_dir=$1
build=$2
version=$(cd "$source_dir" && dpkg-parsechangelog -S Version)
deb=$source_dir/build/vigilor_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
if [ ! -f "$deb" ]; then
  echo "SKIP: no package $deb (make deb builds it; CI builds it before this check)"
  exit 77
fi
source "$source_dir/tests/tmux/lib.sh"
root=$TMUX_WORK/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x $deb"

expected="etc/default/vigilor-metrics
lib/systemd/system/vigilor-metrics.service
lib/systemd/system/vigilor-metrics.timer
usr/bin/vigilor
usr/bin/vigilor-report
usr/share/bash-completion/completions/vigilor-report
usr/share/doc/vigilor/README.md.gz
usr/share/doc/vigilor/changelog.Debian.gz
usr/share/doc/vigilor/copyright
usr/share/doc/vigilor/examples/vigilor-alerts.yml
usr/share/man/man1/vigilor-report.1.gz
usr/share/man/man1/vigilor.1.gz
usr/share/vigilor/VIGILOR.HLP"
files=$(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "package files differ: $(diff <(echo "$expected") <(echo "$files"))"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)
[ "$conffiles" = /etc/default/vigilor-metrics ] || fail "conffiles: $conffiles"
# The units are neither enabled nor started by the maintainer scripts: the timer is enabled
# again only where the administrator had enabled it (debian-installed, was-enabled), and nothing
# is started.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./postinst)
grep -q "deb-systemd-helper debian-installed 'vigilor-metrics.timer'" <<<"$scripts" &&
  ! grep -q "deb-systemd-invoke" <<<"$scripts" || fail "postinst enables or starts a unit: $scripts"

bin=$root/usr/bin
# (Each output is read whole before it is looked at: a grep -q that stops early would make
# the program's write fail.)
out=$("$bin/vigilor" --version) && grep -qx "vigilor v5.10" <<<"$out" || fail "vigilor --version"
out=$("$bin/vigilor-report" --help) && grep -q "^  metrics " <<<"$out" ||
  fail "vigilor-report --help"
for page in vigilor vigilor-report; do
  out=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" 2>&1) &&
    grep -q "^NAME" <<<"$out" || fail "man $page: $out"
done

site=$TMUX_WORK/demo
make_demo_site "$site" "$build"
out=$(VIGILOR_VOLUME_SYS=$site/sys "$bin/vigilor-report" --history 'SYS:\VIGILOR\ABEND.HST' \
  metrics) && grep -q '^vigilor_abends_total{server="' <<<"$out" ||
  fail "vigilor-report metrics over the demo history"

# The console started from the site folder, by its full path and with a PATH that does not
# hold it: F1 shows the main menu's help, read from usr/share/vigilor/VIGILOR.HLP.
tmux_start "$site/site" "$bin/vigilor" "VIGILOR_VOLUME_SYS=$site/sys" "PATH=/usr/bin:/bin"
wait_for "Available Topics"
send F1
wait_for "The Vigilor console configures"
send Escape
wait_gone "The Vigilor console configures"
exit_from_menu
echo "package contents: ok ($(basename "$deb"))"
