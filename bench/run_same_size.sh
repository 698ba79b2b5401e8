#!/bin/sh
# Cost per sample of same-size loops of one-shot 9/7 transforms, each size in
# a fresh process, as two tables: 2D (ns per pixel, forward + inverse, 5
# levels) and 1D (ns per sample, 4 levels). Each cell is the median of five
# repetitions. With "after" as second argument, every loop runs after one
# round trip of the largest size in the same process.
# Usage: bench/run_same_size.sh [build-dir] [after]
# (build the benchmarks first: make bench).
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
before=0
[ "${2:-}" = after ] && before=1

# median NAME: the median ns_per_sample of benchmark NAME in a fresh process.
median() {
  "$build/bench/bench_same_size" --benchmark_filter="^$1\$" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$1_median\"" '
      NR == 1 { for (i = 1; i <= NF; i++) if ($i == "\"ns_per_sample\"" || $i == "ns_per_sample") col = i }
      $1 == name { printf "%.2f", $col }'
}

printf '| 2D size | ns per pixel |\n|---|---|\n'
for side in 64 128 256 512 1024 2048 4096; do
  printf '| %s² | %s |\n' "$side" "$(median "BM_OneShot2D_97/$side/$((before * 1024))")"
done
printf '\n| 1D length | ns per sample |\n|---|---|\n'
for log in 10 12 14 16 18 20 22 24; do
  printf '| 2^%s | %s |\n' "$log" "$(median "BM_OneShot1D_97/$log/$((before * 20))")"
done
