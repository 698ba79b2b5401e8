#!/bin/sh
# Runs the Viterbi/BCJR benchmark (libfec's decoders, VOLK's K = 7 kernel and
# a plain transcription of BCJR in the same run, every vector level), the
# memory of one decode of 10^6 steps, and optionally the bit-error-rate
# comparison with libfec.
# Usage: bench/run_coding.sh [build-dir] [extra benchmark arguments]
# (build the benchmarks first: make bench; libfec-dev comes from
# scripts/install-deps bench, with libvolk2-dev). BER=1 also runs build-dir/bench/ber_compare.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
[ $# -gt 0 ] && shift
"$build/bench/bench_coding" "$@"
"$build/bench/bench_coding" --peak-memory
if [ "${BER:-0}" = 1 ]; then "$build/bench/ber_compare"; fi
