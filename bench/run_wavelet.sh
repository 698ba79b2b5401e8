#!/bin/sh
# Runs the wavelet benchmark and its PyWavelets peer back to back.
# Usage: bench/run_wavelet.sh [build-dir] [extra benchmark arguments]
# (build the benchmarks first: make bench). The peer needs python3-pywt
# from Debian, run by /usr/bin/python3. ZU_SIMD=scalar|sse2|avx2|avx512 caps
# the lifting kernel; each benchmark's label names the one that ran.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
[ $# -gt 0 ] && shift
"$build/bench/bench_wavelet" "$@"
/usr/bin/python3 "$here/wavelet_peer.py"
