#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over the engine and driver sources with the compile commands of a
# build; fails on any diagnostic.
#   tools/run_clang_tidy.sh [BUILD_DIR]   (default build/clang, configured if absent)
set -euo pipefail
cd "$(dirname "$0")/.."

clang_tidy=${CLANG_TIDY:-clang-tidy}
build=${1:-build/clang}
if [[ ! -f $build/compile_commands.json ]]; then
  cmake --preset clang >/dev/null
  build=build/clang
fi
# The Windows files are checked by MinGW-w64's warnings in the windows build instead: this
# build's compile commands cannot parse them.
mapfile -t files < <(git ls-files -- 'formula/*.cpp' 'runtime/*.cpp' 'platform/*.cpp' 'driver/*.cpp' ':!:*_windows.cpp')
failed=0
for f in "${files[@]}"; do
  echo "clang-tidy $f"
  "$clang_tidy" --quiet -p "$build" "$f" 2> >(grep -v ' warnings\? generated\.$' >&2) || failed=1
done
if ((failed)); then
  echo "clang-tidy: diagnostics above" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files clean"
