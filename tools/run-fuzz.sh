#!/usr/bin/env bash
# Runs the libFuzzer targets for a number of executions or a time, and prints a table of
# executions and findings per target.
#
#   tools/run-fuzz.sh [-runs N | -time S] [-workers W] [target...]
#
# Default: -runs 100000, all targets, W = min(8, cores) processes per target (each with
# its own seed, all sharing the target's working corpus). Builds the fuzz configuration in
# build-fuzz (clang, VARNOK_FUZZ=ON) when needed; BUILD_DIR overrides the folder.
# The working corpus grows in build-fuzz/fuzz-corpus/<target> (seeded from fuzz/corpus and
# fuzz/regressions); crash, leak, timeout and out-of-memory inputs land in
# build-fuzz/fuzz-findings/<target>, the logs in build-fuzz/fuzz-logs/<target>.
# Exit status 1 when any target has a finding.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz}"
all_targets=(dropfile config score_file day_log screen input_line display telnet caller_line watch league)

mode="runs"
amount=100000
cores="$(nproc)"
workers=$((cores < 8 ? cores : 8))
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    -runs) mode="runs"; amount="$2"; shift 2 ;;
    -time) mode="time"; amount="$2"; shift 2 ;;
    -workers) workers="$2"; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ ${#targets[@]} -eq 0 ]] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  [[ " ${all_targets[*]} " == *" $t "* ]] || { echo "unknown target $t" >&2; exit 2; }
done

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARNOK_WERROR=ON -DVARNOK_FUZZ=ON -DVARNOK_TESTS=OFF >/dev/null
fi
if ! cmake --build "$build" --target fuzzers -j "$workers" >"$build/fuzz-build.log" 2>&1; then
  cat "$build/fuzz-build.log" >&2
  exit 2
fi

# Longest input per target: the caller's bytes must fit in a socket buffer.
max_len() {
  case "$1" in
    input_line) echo 8192 ;;
    caller_line) echo 8192 ;;
    screen) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

# Executions of one worker: the "Done N runs" line, else the last status line.
executions() {
  local log="$1" n
  n="$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' | tail -1 || true)"
  if [[ -z "$n" ]]; then
    n="$(grep -oE '^#[0-9]+' "$log" | tr -d '#' | tail -1 || true)"
  fi
  echo "${n:-0}"
}

rows=()
failed=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/${t}_fuzzer"
  corpus="$build/fuzz-corpus/$t"
  findings="$build/fuzz-findings/$t"
  logs="$build/fuzz-logs/$t"
  mkdir -p "$corpus" "$logs"
  rm -rf "$findings" && mkdir -p "$findings"
  rm -f "$logs"/*.log
  seeds=("$root/fuzz/corpus/$t")
  [[ -d "$root/fuzz/regressions/$t" ]] && seeds+=("$root/fuzz/regressions/$t")
  dict=()
  [[ -f "$root/fuzz/dict/$t.dict" ]] && dict=("-dict=$root/fuzz/dict/$t.dict")
  if [[ "$mode" == "runs" ]]; then
    limit=("-runs=$(((amount + workers - 1) / workers))")
  else
    limit=("-max_total_time=$amount")
  fi
  start=$(date +%s)
  pids=()
  for ((w = 0; w < workers; w++)); do
    "$bin" "${limit[@]}" "${dict[@]}" -seed=$((w + 1)) -max_len="$(max_len "$t")" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$logs/worker-$w.log" 2>&1 &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || true; done
  seconds=$(($(date +%s) - start))
  total=0
  for log in "$logs"/worker-*.log; do total=$((total + $(executions "$log"))); done
  found="$(find "$findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' \) | wc -l)"
  result="ok"
  if [[ "$found" -ne 0 ]]; then result="FINDINGS in $findings"; failed=1; fi
  rows+=("$(printf '%-12s %12s %8s %8s  %s' "$t" "$total" "${seconds}s" "$found" "$result")")
done

printf '%-12s %12s %8s %8s  %s\n' target executions time findings result
for r in "${rows[@]}"; do echo "$r"; done
exit "$failed"
