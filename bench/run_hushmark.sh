#!/bin/sh
# Runs the hushmark redraw benchmark and its numpy + PyWavelets peer back to
# back.
# Usage: bench/run_hushmark.sh [build-dir] [extra benchmark arguments]
# (build the benchmarks first: make bench). The peer needs python3-numpy and
# python3-pywt from Debian, run by /usr/bin/python3.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
[ $# -gt 0 ] && shift
"$build/bench/bench_hushmark" "$@"
/usr/bin/python3 "$here/hushmark_peer.py"
