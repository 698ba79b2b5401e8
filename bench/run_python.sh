#!/bin/sh
# Runs the Python package's benchmark against its peers (bench/python_peer.py):
# PyWavelets for the 2D 9/7 transform, numpy calls for the per-call cost, and
# bench_coding's C figure for the Viterbi decoder, all in one run.
# Usage: bench/run_python.sh [build-dir] [bench-build-dir]
# (the package from `make build`, bench_coding from `make bench`).
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=${2:-$here/../build-bench}
PYTHONPATH=$build/python exec /usr/bin/python3 "$here/python_peer.py" "$bench/bench/bench_coding"
