#!/usr/bin/env bash
# Fails when a test file (tests/*_test.cpp, bench/test_*.py) is named by no CMakeLists.txt under
# tests/: a test that no target builds or runs never runs, and nothing else would say so.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=0
while IFS= read -r file; do
  name=$(basename "$file")
  if ! git grep -q -F -w -e "$name" -- 'tests/CMakeLists.txt' 'tests/**/CMakeLists.txt'; then
    echo "no target builds $file"
    missing=1
  fi
done < <(git ls-files -- 'tests/*_test.cpp' 'bench/test_*.py')
if ((missing)); then
  exit 1
fi
echo "every test file is in a target"
