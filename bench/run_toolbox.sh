#!/bin/sh
# Runs the punctured and tail-biting decoders against IT++'s on the same
# frames (build the benchmarks first: make bench; libitpp-dev comes from
# scripts/install-deps bench).
# Usage: bench/run_toolbox.sh [build-dir] [extra benchmark arguments]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
[ $# -gt 0 ] && shift
"$build/bench/bench_toolbox" "$@"
