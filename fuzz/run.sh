#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time; fails on any finding.
#   fuzz/run.sh [SECONDS_PER_TARGET]   (default 60)
# New inputs that the fuzzer finds go to build/fuzz/corpus/TARGET (the seed corpus in fuzz/corpus
# is only read); a crashing input is saved under build/fuzz/findings/TARGET and its path printed.
# Replay one with: build/fuzz/fuzz/TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(search_fuzzer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

status=0
for t in "${targets[@]}"; do
  work=build/fuzz/corpus/$t
  findings=build/fuzz/findings/$t
  mkdir -p "$work" "$findings"
  echo "== $t for ${seconds}s"
  # -timeout: an input that runs this long is itself a finding (a hang), far above normal inputs.
  if ! build/fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=60 -max_len=65536 \
      -dict=fuzz/formula.dict \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" fuzz/corpus; then
    echo "FAIL: $t found a fault; see $findings/" >&2
    status=1
  fi
done
exit $status
