#!/usr/bin/env bash
# Makes a Windows tree's zip, unpacks it and checks what it holds: the README
# and the exe, which must still be the stripped PE32 console exe.
# Usage: zip_test.sh cpack build-tree version win32|win64 pe_test
set -uo pipefail
cpack=$1 tree=$2 version=$3 system=$4 pe_test=$5
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

log=$("$cpack" -G ZIP --config "$tree/CPackConfig.cmake" -B "$root/packages" 2>&1) || { echo "$log"; exit 1; }
top=openprobe-$version-$system
unzip -q "$root/packages/$top.zip" -d "$root/unpacked" || exit 1

files=$(cd "$root/unpacked" && find . -type f | sort)
expected="./$top/README.md
./$top/openprobe.exe"
if [ "$files" != "$expected" ]; then
  echo "FAIL: the zip holds:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"
  exit 1
fi
cmp "$root/unpacked/$top/README.md" "$(dirname "$0")/../../README.md" || exit 1
exec "$pe_test" "${system#win}" "$root/unpacked/$top/openprobe.exe"
