#!/usr/bin/env bash
# The built manual page: its version, its sections, and no warning from groff
# or man. Usage: man_test.sh page version
set -uo pipefail
page=$1 version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

head -1 "$page" | grep -q "\"openprobe $version\"" || fail "the title line lacks the version: $(head -1 "$page")"
for section in NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS" ENVIRONMENT EXAMPLES NOTES; do
  grep -qx "\.SH \"\?$section\"\?" "$page" || fail "no $section section"
done
for name in TERM LANG NO_COLOR; do
  grep -q "^\.B[R]* $name\b" "$page" || fail "ENVIRONMENT does not name $name"
done
warnings=$(groff -ww -z -man -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns:"$'\n'"$warnings"

[ "$failures" -eq 0 ]
