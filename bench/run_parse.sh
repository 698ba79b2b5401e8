#!/usr/bin/env bash
# Text parsing against numpy in one run: bench_parse (Google Benchmark), then
# numpy's np.fromstring on the same printed numbers.
#   bench/run_parse.sh [BUILD_DIR]   (default build-bench, made by `make bench`)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ZU_PARSE_TEXT_DIR=$dir "$build/bench/bench_parse" --benchmark_min_time=0.5
/usr/bin/python3 bench/parse_peer.py "$dir"
