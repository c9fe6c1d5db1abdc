#!/usr/bin/env bash
# Makes the .deb, then checks it as a user gets it: its fields, its files, its
# copyright file, lintian, the installed page, and the installed program
# without a terminal.
# Usage: deb_test.sh cpack build-tree version
set -uo pipefail
cpack=$1 tree=$2 version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

log=$("$cpack" -G DEB --config "$tree/CPackConfig.cmake" -B "$root/packages" 2>&1) || { echo "$log"; exit 1; }
deb=$root/packages/openprobe_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no $deb"; ls "$root/packages"; exit 1; }

# field, then the pattern its value must match
while read -r field pattern; do
  value=$(dpkg-deb -f "$deb" "$field")
  [[ $value =~ $pattern ]] || fail "$field is '$value', expected /$pattern/"
done <<FIELDS
Package ^openprobe$
Version ^${version//./\\.}$
Maintainer ^[^<>]+\ <[^@<>]+@[^@<>]+>$
Depends (^|\ )libncursesw6\ \(>=\ [0-9]
Depends (^|\ )libc6\ \(>=\ [0-9]
Depends (^|\ )libsystemd0\ \(>=\ [0-9]
Recommends ^xdg-desktop-portal$
Section ^utils$
FIELDS

dpkg -x "$deb" "$root/installed"
files=$(cd "$root/installed" && find . -type f | sort)
expected='./usr/bin/openprobe
./usr/lib/openprobe/portal.so
./usr/share/doc/openprobe/changelog.gz
./usr/share/doc/openprobe/copyright
./usr/share/man/man1/openprobe.1.gz'
[ "$files" = "$expected" ] || fail "the package holds:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"

# The copyright file is ours, names MIT for every file, and its licence text
# is the one in LICENSE, word for word.
copyright=$root/installed/usr/share/doc/openprobe/copyright
source=$(dirname "$0")/../..
cmp -s "$copyright" "$source/doc/debian/copyright" || fail "the installed copyright file is not doc/debian/copyright"
awk -v RS= '/^Files: \*\n/' "$copyright" | grep -qx 'License: MIT' ||
  fail "the copyright file's Files: * paragraph does not say License: MIT"
words() { tr -s ' \n' '  '; }
stated=$(awk -v RS= '/^License: MIT\n/' "$copyright" | sed '1d; s/^ //; s/^\.$//' | words)
licence=$(sed -n '/^Permission/,$p' "$source/LICENSE" | words)
[ -n "$licence" ] && [ "$stated" = "$licence" ] ||
  fail "the copyright file's MIT text differs from LICENSE:"$'\n'"$stated"$'\n'"LICENSE:"$'\n'"$licence"

program=$root/installed/usr/bin/openprobe
[[ $(file -b "$program") == *", stripped"* ]] || fail "not stripped: $(file -b "$program")"

page=$root/installed/usr/share/man/man1/openprobe.1.gz
zcat "$page" | head -1 | grep -q "\"openprobe $version\"" || fail "the page's title line lacks the version: $(zcat "$page" | head -1)"
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man warns about the installed page:"$'\n'"$warnings"

# No controlling terminal: the dialog cannot start, and says so.
err=$(OPENPROBE_DIALOG=terminal setsid -w "$program" </dev/null 2>&1 >"$root/out")
status=$?
[ "$status" -eq 1 ] || fail "the installed program without a terminal exited with $status, expected 1"
[ "$err" = "openprobe: no terminal: cannot open /dev/tty: No such device or address"$'\n'"openprobe: the file-open dialog failed: CDERR_INITIALIZATION (0x0002)" ] ||
  fail "its standard error was '$err'"
[ ! -s "$root/out" ] || fail "it wrote to standard output: $(cat "$root/out")"

report=$(lintian --fail-on error "$deb" 2>&1)
lintian_status=$?
grep -v 'running with root privileges' <<<"$report"
[ "$lintian_status" -eq 0 ] || fail "lintian found errors (status $lintian_status)"

[ "$failures" -eq 0 ]
