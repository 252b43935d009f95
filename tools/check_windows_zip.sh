#!/usr/bin/env bash
# Checks the ZIP that the windows workflow made: satsweep.exe, its manual as text and the
# copyright file, each text file with CR LF line ends, and a program that needs no DLL beyond
# those every Windows has.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^project(satsweep VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="satsweep-$version-windows-x86_64"
zip="build/windows/$name.zip"
test -f "$zip" || { echo "no $zip"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cmake -E tar xf "$OLDPWD/$zip")
listing=$(cd "$scratch" && find . -type f | sort | tr '\n' ' ')
expected="./$name/copyright.txt ./$name/satsweep.exe ./$name/satsweep.txt "
[[ $listing == "$expected" ]] || { echo "ZIP holds: $listing; expected: $expected"; exit 1; }

for text in copyright.txt satsweep.txt; do
  file="$scratch/$name/$text"
  grep -q 'satsweep' "$file" || { echo "$text says nothing of satsweep"; exit 1; }
  if grep -q $'[^\r]$' "$file"; then echo "$text has a line not ended CR LF"; exit 1; fi
done

dlls=$(x86_64-w64-mingw32-objdump -p "$scratch/$name/satsweep.exe" | sed -n 's/^\s*DLL Name: //p' |
       tr 'A-Z' 'a-z' | sort | tr '\n' ' ')
[[ $dlls == "kernel32.dll msvcrt.dll " ]] || { echo "satsweep.exe needs: $dlls"; exit 1; }
echo "$zip: satsweep.exe, satsweep.txt, copyright.txt"
