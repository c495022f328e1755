#!/usr/bin/env bash
# The benchmark suite: builds the door and its busy-polling baseline, measures both and
# prints one table (figure, ours, baseline, baseline / ours, target).
#
#   tools/run-bench.sh [BUILD_DIR] [quick]
#
# BUILD_DIR (default build) is configured when it has no cache yet; the baseline is built
# beside it in build-baseline (BASELINE_DIR overrides) with the same build type and
# VARNOK_BUSY_POLL_BASELINE=ON. "quick" shortens every run. CORES=0,1 runs the doors and
# the callers' side on those CPUs only (taskset), to see a smaller machine.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
mode=${2:-}
baseline=$(realpath -m "${BASELINE_DIR:-$root/build-baseline}")
targets=(varn10 varnkill varnwatch varnleague session_bench score_bench line_codec_bench league_bench)

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [[ $(cache VARNOK_BUSY_POLL_BASELINE) == ON ]]; then
  echo "run-bench: $build is itself a busy-polling baseline build" >&2
  exit 1
fi
build_type=$(cache CMAKE_BUILD_TYPE)
cmake -S "$root" -B "$baseline" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DVARNOK_WERROR="$(cache VARNOK_WERROR)" -DVARNOK_SANITIZE="$(cache VARNOK_SANITIZE)" \
  -DVARNOK_BUSY_POLL_BASELINE=ON >/dev/null
echo "building ${targets[*]} in $build and $baseline ..." >&2
cmake --build "$build" --target "${targets[@]}" >/dev/null
cmake --build "$baseline" --target "${targets[@]}" >/dev/null

pin=()
if [[ -n ${CORES:-} ]]; then pin=(taskset -c "$CORES"); fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for side in ours baseline; do
  dir=$build
  [[ $side == baseline ]] && dir=$baseline
  : >"$work/$side"
  for bench in session_bench score_bench line_codec_bench league_bench; do
    echo "running $bench ($side) ..." >&2
    sync  # the last run's drop files and score files are on the disk before timing starts
    "${pin[@]}" "$dir/$bench" "$dir" $mode >>"$work/$side"
  done
done

echo
echo "Varnok benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), build type ${build_type:-none}" \
  "${CORES:+on CPUs $CORES}"
echo "$(lscpu | sed -n 's/^Model name: *//p'), $(nproc) CPUs," \
  "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo)"
echo
awk -F'\t' '
  function target(name) {
    if (name ~ /^idle CPU/) return "<= 0.1 % of a core";
    if (name ~ /^key to echo p99, 500/) return "< 1000 us";
    if (name ~ /resident \(VmRSS\)/) return "< 3 MiB";
    if (name ~ /^start to title screen \(median\)/) return "< 20 ms";
    if (name ~ /^score update with bulletin, 10000/) return "< 50 ms";
    if (name ~ /^hub run.*(players|CPU)$/) return "< 1000 ms";
    if (name ~ /^hub run.*peak memory/) return "< 100 MiB";
    if (name ~ /^member (send|receive)/) return "< 10 ms";
    return "";
  }
  FNR == NR { base[$1] = $2; next }
  {
    order[++n] = $1; ours[$1] = $2; unit[$1] = $3
  }
  END {
    printf "| %-48s | %12s | %12s | %10s | %-22s |\n", "figure", "ours", "baseline", "base/ours", "target"
    printf "|%s|%s|%s|%s|%s|\n", "--------------------------------------------------", \
      "-------------:", "-------------:", "-----------:", "------------------------"
    for (i = 1; i <= n; ++i) {
      f = order[i]
      b = (f in base) ? base[f] : "-"
      r = "-"
      if (b != "-" && ours[f] > 0 && b > 0) r = sprintf("%.2f", b / ours[f])
      printf "| %-48s | %12s | %12s | %10s | %-22s |\n", f " (" unit[f] ")", ours[f], b, r, target(f)
    }
  }' "$work/baseline" "$work/ours"
