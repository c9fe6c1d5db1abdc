#!/usr/bin/env bash
# Makes a Windows tree's zip, unpacks it and checks what it holds: the README,
# the LICENSE and the exe, which must still be the stripped PE32 console exe.
# Usage: zip_test.sh cpack build-tree version win32|win64 pe_test
set -uo pipefail
cpack=$1 tree=$2 version=$3 system=$4 pe_test=$5
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

log=$("$cpack" -G ZIP --config "$tree/CPackConfig.cmake" -B "$root/packages" 2>&1) || { echo "$log"; exit 1; }
top=openprobe-$version-$system
unzip -q "$root/packages/$top.zip" -d "$root/unpacked" || exit 1

files=$(cd "$root/unpacked" && find . -type f | LC_ALL=C sort)
expected="./$top/LICENSE
./$top/README.md
./$top/openprobe.exe"
if [ "$files" != "$expected" ]; then
  echo "FAIL: the zip holds:"$'\n'"$files"$'\n'"expected:"$'\n'"$expected"
  exit 1
fi
source=$(dirname "$0")/../..
cmp "$root/unpacked/$top/README.md" "$source/README.md" || exit 1
cmp "$root/unpacked/$top/LICENSE" "$source/LICENSE" || exit 1
exec "$pe_test" "${system#win}" "$root/unpacked/$top/openprobe.exe"
