#!/usr/bin/env bash
# Runs every libFuzzer program of a DIVERO_FUZZ build for a set time and prints,
# per target, the inputs executed and the findings (crash, timeout, leak, out of
# memory, failed property). Exits non-zero when any target found something.
#
#   scripts/run-fuzz.sh <build-dir> <seconds-per-target> [target...]
#
# The committed seeds and regression inputs are read, never written: the
# corpus grows in <build-dir>/fuzz-corpus/<target>, findings go to
# <build-dir>/fuzz-findings/<target>, the log to <build-dir>/fuzz-logs.
set -uo pipefail

build=$(cd "$1" && pwd)
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir=$source_dir/tests/fuzz

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for harness in "$fuzz_dir"/*/*Fuzz.cpp; do
    targets+=("$(basename "$(dirname "$harness")")")
  done
fi

# halt_on_error makes every UBSan report a finding; the suppression file names
# the one known report inside a system header.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$fuzz_dir/ubsan.supp"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"

mkdir -p "$build/fuzz-logs"
status=0
summary=()
for target in "${targets[@]}"; do
  program=$build/fuzz/fuzz_$target
  if [ ! -x "$program" ]; then
    echo "run-fuzz: no program for $target at $program" >&2
    status=1
    continue
  fi
  corpus=$build/fuzz-corpus/$target
  findings=$build/fuzz-findings/$target
  log=$build/fuzz-logs/$target.log
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
           -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "$fuzz_dir/$target/$target.dict" ] && options+=(-dict="$fuzz_dir/$target/$target.dict")
  # libFuzzer gives up on a corpus folder that does not exist: a target may have no regressions yet.
  inputs=("$corpus")
  for folder in seeds regressions; do
    [ -d "$fuzz_dir/$target/$folder" ] && inputs+=("$fuzz_dir/$target/$folder")
  done
  echo "run-fuzz: $target for ${seconds}s"
  "$program" "${options[@]}" "${inputs[@]}" >"$log" 2>&1
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  summary+=("$(printf '%-18s %12s execs %3d findings' "$target" "${execs:-?}" "$found")")
  if [ "$found" -ne 0 ] || [ -z "$execs" ]; then
    status=1
    find "$findings" -type f | sed 's/^/    /'
    grep -m3 -E "^(==[0-9]+==ERROR|SUMMARY|.*property failed)" "$log" | sed 's/^/    /'
  fi
done

echo
echo "Fuzzing summary (${seconds}s per target):"
printf '  %s\n' "${summary[@]}"
exit $status
