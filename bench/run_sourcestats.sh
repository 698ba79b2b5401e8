#!/bin/sh
# Runs the source-statistics benchmark and its numpy peer back to back.
# Usage: bench/run_sourcestats.sh [build-dir] [extra benchmark arguments]
# (build the benchmarks first: make bench). The peer needs python3-numpy from
# Debian, run by /usr/bin/python3.
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
[ $# -gt 0 ] && shift
"$build/bench/bench_sourcestats" "$@"
/usr/bin/python3 "$here/sourcestats_peer.py"
