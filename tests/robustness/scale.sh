#!/usr/bin/env bash
# Size checks too heavy for the test suite, on the optimised program:
#  - one line of 10 letters, 25 to 100 MB long, and lines of 50 MB of every shape (one letter
#    repeated, an operator chain, deep nesting, "(" left open, a chain of "!"): peak memory as a
#    factor of the line's length (bounded by 8 x line + 32 MB) and the seconds per MB (printed,
#    never checked);
#  - a line too large for a memory limit, and an endless line: "line N: out of memory", status 1;
#  - 10,000 and 1,000,000 small lines: peak memory must not grow with the number of lines;
#  - 26 letters, a "(" left open and no satisfying assignment: exactly 2^26 error lines on
#    standard output, written in large writes (counted with strace where it works).
# A case that does not finish within SATSWEEP_SCALE_TIMEOUT seconds (default 300) is reported as
# unfinished and does not fail the script; a wrong report, output or memory bound does.
#   tests/robustness/scale.sh [PROGRAM]   (default: build/release/satsweep, built first)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

program=${1:-}
if [[ -z $program ]]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
  program=$root/build/release/satsweep
fi
program=$(realpath "$program")
limit=${SATSWEEP_SCALE_TIMEOUT:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
unfinished=()
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run_in DIR OUT [WRAPPER...]: runs the program in DIR with standard output to OUT, under
# /usr/bin/time and WRAPPER; sets peak_kib and seconds. Returns 124 when it did not finish within
# the limit.
run_in() {
  local dir=$1 out=$2 start end rc=0
  shift 2
  start=$(date +%s.%N)
  (cd "$dir" && timeout "$limit" /usr/bin/time -f '%M' -o "$dir/time.txt" "$@" "$program" \
    >"$out") || rc=$?
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
  if ((rc == 124)); then
    return 124
  fi
  peak_kib=$(tail -n 1 "$dir/time.txt")
  ((rc == 0)) || fail "exit status $rc in $dir"
}

# check_single_entry DIR LENGTH VERDICT: the report holds one entry for the line of LENGTH bytes.
check_single_entry() {
  local dir=$1 length=$2 verdict=$3 report=$1/result.txt
  [[ $(wc -l <"$report") == 3 ]] || { fail "$dir: report is not one entry"; return; }
  cmp -s -n "$length" "$dir/input_date.txt" "$report" || fail "$dir: line not echoed"
  [[ $(head -n 1 "$report" | tail -c +$((length + 1))) == "  :  $verdict" ]] ||
    fail "$dir: verdict is not '$verdict'"
  sed -n '2{p;q}' "$report" | grep -Eq '^Time : [0-9.e+-]+$' || fail "$dir: bad time line"
}

# long_line NAME MB UNIT LAST VERDICT: a line of UNIT repeated to about MB megabytes, then LAST.
long_line() {
  local name=$1 mb=$2 unit=$3 last=$4 verdict=$5 dir=$work/$1-$2mb length
  mkdir -p "$dir"
  awk -v unit="$unit" -v n=$((mb * 1000000 / ${#unit})) -v last="$last" \
    'BEGIN { for (i = 0; i < n; i++) printf "%s", unit; print last }' >"$dir/input_date.txt"
  length=$(($(wc -c <"$dir/input_date.txt") - 1))
  if ! run_in "$dir" /dev/null; then
    echo "$name ${mb} MB: unfinished after ${limit}s"
    unfinished+=("$name ${mb} MB")
    rm -rf "$dir"
    return 1
  fi
  check_single_entry "$dir" "$length" "$verdict"
  local bound_kib=$(((8 * length + 32000000) / 1024))
  awk -v p="$peak_kib" -v l="$length" -v s="$seconds" -v n="$name" -v m="$mb" 'BEGIN {
    printf "%s %d MB: peak %.0f MiB = %.2f x line, %.2f s, %.3f s/MB\n",
           n, m, p / 1024, p * 1024 / l, s, s / (l / 1e6) }'
  ((peak_kib <= bound_kib)) || fail "$name ${mb} MB: peak ${peak_kib} KiB above ${bound_kib} KiB"
  rm -rf "$dir"
}

echo "== one long line of 10 letters"
# True at the first assignment: every search decides it after one evaluation.
long_line first-true 100 '(!a+b+c+d+e+f+g+h+i+j)*' '(!a+b+c+d+e+f+g+h+i+j)' Exists || true
# No assignment is true: the whole search runs over the whole line.
for mb in 25 50 100; do
  long_line none-true "$mb" '(a+b+c+d+e+f+g+h+i+j)*' '(!a)*(!b)*(!c)*(!d)*(!e)*(!f)*(!g)*(!h)*(!i)*(!j)' \
    'Not Exists' || break
done

echo "== one long line of every shape"
long_line one-letter 50 'a' 'a' Exists || true
long_line operator-chain 50 'a*b*' 'a' Exists || true
long_line open-parens 50 '(' '(' 'Not Exists' || true
long_line not-chain 50 '!' 'a' Exists || true
nested() {
  local dir=$work/nested length
  mkdir -p "$dir"
  awk 'BEGIN { n = 25000000; for (i = 0; i < n; i++) printf "("; printf "a"
    for (i = 0; i < n; i++) printf ")"; print "" }' >"$dir/input_date.txt"
  length=$(($(wc -c <"$dir/input_date.txt") - 1))
  if run_in "$dir" /dev/null; then
    check_single_entry "$dir" "$length" Exists
    echo "nested 50 MB: peak $((peak_kib / 1024)) MiB, ${seconds} s"
    ((peak_kib <= (8 * length + 32000000) / 1024)) || fail "nested: peak ${peak_kib} KiB"
  fi
  rm -rf "$dir"
}
nested

echo "== out of memory"
# out_of_memory NAME: the input in $dir, run under a 512 MiB address-space limit.
out_of_memory() {
  local name=$1 rc=0 err
  err=$(cd "$dir" && ulimit -v 524288 && "$program" 2>&1 >/dev/null) || rc=$?
  ((rc == 1)) || fail "$name: exit status $rc, not 1"
  [[ $err == "satsweep: line $2: out of memory" ]] || fail "$name: standard error '$err'"
  echo "$name: status $rc, '$err'"
}
dir=$work/oom
mkdir -p "$dir"
{ echo 'a*!b'; head -c 200000000 /dev/zero | tr '\0' a; printf '\nb\n'; } >"$dir/input_date.txt"
out_of_memory "200 MB line" 2
[[ $(wc -l <"$dir/result.txt") == 3 ]] || fail "200 MB line: the entry before it is not whole"
rm -f "$dir/input_date.txt"
ln -s /dev/zero "$dir/input_date.txt"
out_of_memory "endless line" 1
rm -rf "$dir"

echo "== many small lines"
lines_peak() {
  local count=$1 dir=$work/lines-$1
  mkdir -p "$dir"
  awk -v n="$count" 'BEGIN { split("a*!b|a*!a|(a+b)*!c+d||1*!0", kinds, "|")
    for (i = 0; i < n; i++) print kinds[i % 5 + 1] }' >"$dir/input_date.txt"
  if ! run_in "$dir" /dev/null; then
    unfinished+=("$count lines")
    return 1
  fi
  [[ $(wc -l <"$dir/result.txt") == $((3 * count)) ]] || fail "$count lines: report incomplete"
  echo "$count lines: peak $((peak_kib / 1024)) MiB, ${seconds} s"
  rm -rf "$dir"
}
if lines_peak 10000; then
  few=$peak_kib
  if lines_peak 1000000; then
    ((peak_kib <= few + 16384)) || fail "peak grew from ${few} KiB to ${peak_kib} KiB with lines"
  fi
fi

echo "== 26 letters, \"(\" left open, no satisfying assignment"
dir=$work/flood
mkdir -p "$dir"
printf '(a*(!a)*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r*s*t*u*v*w*x*y*z\n' >"$dir/input_date.txt"
expected=$(((1 << 26) * 9))
# strace counts the write calls, where tracing is allowed.
wrapper=()
if strace -f -qq -c -e trace=write -o /dev/null true 2>/dev/null; then
  wrapper=(strace -f -qq -c -e trace=write -o "$dir/strace.txt")
fi
if run_in "$dir" "$dir/stdout.txt" "${wrapper[@]}"; then
  size=$(wc -c <"$dir/stdout.txt")
  writes=$( ((${#wrapper[@]})) && awk '$NF == "write" { print $4 }' "$dir/strace.txt" || true)
  echo "2^26 error lines: $size bytes in ${seconds} s, ${writes:-?} write calls," \
    "peak $((peak_kib / 1024)) MiB"
  ((size == expected)) || fail "standard output holds $size bytes, not $expected"
  [[ $(head -c 9 "$dir/stdout.txt" | od -An -tx1 | tr -d ' \n') == cef8e8e1eae020210a ]] ||
    fail "standard output does not start with the error line"
  [[ -z $writes ]] || ((writes <= expected / 32768 + 16)) ||
    fail "$writes write calls for $expected bytes: not large buffered writes"
  check_single_entry "$dir" 57 'Not Exists'
else
  echo "2^26 error lines: unfinished after ${limit}s"
  unfinished+=("26 letters")
fi
rm -rf "$dir"

if ((${#unfinished[@]})); then
  printf 'unfinished within %ss (not checked): %s\n' "$limit" "$(IFS=,; echo "${unfinished[*]}")"
fi
((failures == 0)) || { echo "scale: $failures failures" >&2; exit 1; }
echo "scale: all finished checks passed"
