#!/usr/bin/env bash
# Fails when any tracked C++ file differs from what clang-format makes of it (.clang-format).
#   tools/check_format.sh            check
#   tools/check_format.sh --fix      rewrite the files in place
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if ((${#files[@]} == 0)); then
  exit 0
fi
if [[ ${1:-} == --fix ]]; then
  "$clang_format" -i "${files[@]}"
else
  "$clang_format" --dry-run --Werror "${files[@]}"
  echo "clang-format: ${#files[@]} files clean"
fi
