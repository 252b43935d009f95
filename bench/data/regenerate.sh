#!/usr/bin/env bash
# Rewrites the micro-benchmark fixtures: a few lines of each family, with their expected
# outcomes ("Exists N" / "Not Exists N", N error lines), from the same seeds as the whole runs.
set -euo pipefail
cd "$(dirname "$0")"
gen() {  # family, fixture name, extra options
  local family=$1 name=$2
  shift 2
  python3 ../gen_formulas.py --family "$family" --seed 1 --out "$name.txt" \
    --expect "$name.expect" "$@"
}
gen U26 u26 --lines 2
gen S26 s26 --lines 4
gen R20 r20 --lines 8
gen SMALL small --lines 1000
gen LONG long --lines 4 --tokens 10000
gen OPEN open --lines 8
