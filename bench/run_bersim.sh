#!/bin/sh
# Times bersim on one 64-state point (4 dB, 2 x 10^7 bits, stopped by the
# bits only): 1 thread against 2 threads, then under mpirun 1 rank against
# 2 ranks of 1 thread each, with /usr/bin/time's wall and CPU seconds. The
# counts of all four runs must be the same; the MPI runs also print the time
# spent combining the ranks' counts per batch.
# Usage: bench/run_bersim.sh [build-dir] [bits]
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bits=${2:-2e7}
bersim="$build/apps/bersim/bersim"
point="--ebn0 4:4 --errors 1e18 --bits $bits"
timed() { /usr/bin/time -f "  %e s wall, %U s user" "$@"; }
echo "1 thread:";  timed "$bersim" $point --threads 1 | tail -1
echo "2 threads:"; timed "$bersim" $point --threads 2 | tail -1
if command -v mpirun > /dev/null; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
  mpi="mpirun --oversubscribe --allow-run-as-root --mca btl self,vader"
  echo "mpirun, 1 rank x 1 thread:";  timed $mpi -n 1 "$bersim" $point --threads 1 | tail -1
  echo "mpirun, 2 ranks x 1 thread:"; timed $mpi -n 2 "$bersim" $point --threads 1 | tail -2
fi
