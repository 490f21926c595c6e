#!/usr/bin/env bash
# The licence agrees with what the programs print: LICENSE holds the banner's copyright line and
# licence line byte for byte, and debian/copyright gives the same years, holder and terms.
set -uo pipefail
source_dir=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
product=$source_dir/platform/product.h
copyright=$(sed -n '/copyright_line =/{n;s/^ *"\(.*\)";$/\1/p}' "$product")
rights=$(sed -n 's/.*rights_line = "\(.*\)";$/\1/p' "$product")
[ -n "$copyright" ] && [ -n "$rights" ] || fail "no banner lines found in $product"
for line in "$copyright" "$rights"; do
  grep -qxF "$line" "$source_dir/LICENSE" || fail "LICENSE lacks the line: $line"
done
# "Copyright (C) 1994-2026 Vigilor Systems. All rights reserved." -> "1994-2026 Vigilor Systems"
holder=$(sed -E 's/^Copyright \(C\) ([0-9-]+ [^.]+)\..*/\1/' <<<"$copyright")
grep -qxF "Copyright: $holder" "$source_dir/debian/copyright" ||
  fail "debian/copyright does not name \"$holder\""
terms() { sed -n '/^Vigilor Systems site licence$/,$p' "$source_dir/LICENSE" | tail -n +3; }
debian_terms() {
  sed -n '/^License: Vigilor-site-licence$/,$p' "$source_dir/debian/copyright" | tail -n +2 |
    sed -n '/^ /p' | sed 's/^ //; s/^\.$//'
}
diff <(terms) <(debian_terms) >/dev/null || fail "debian/copyright's terms differ from LICENSE"
[ "$failures" -eq 0 ] && echo "licence lines: ok"
exit $((failures > 0))
