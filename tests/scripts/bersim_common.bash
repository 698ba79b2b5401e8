# What the bersim*.sh scripts share, sourced with their arguments
# (<source dir> <build dir>): $bersim, the program of the build tree (the
# script ends with status 0 when the programs are not built); a scratch
# folder to run in, removed at the end with every process in pids killed;
# fail; and the steps both scripts take: 3 MPI ranks, waiting for a
# checkpoint's first frames and the plot.
# Not a test of its own: ctest runs the *.sh scripts.
build=$(cd "$2" && pwd)
bersim=$build/apps/bersim/bersim
if [ ! -x "$bersim" ]; then
  echo "bersim is not built (ZU_APPS=OFF): nothing to test"
  exit 0
fi
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$tmp"' EXIT
cd "$tmp"
fail() { echo "FAIL: $*" >&2; exit 1; }

# True when bersim is built with MPI and mpirun is found; else says why the
# rank cases are not run. grep reads all of ldd's output: with -q it could
# stop early and fail the pipe.
have_mpi() {
  if ldd "$bersim" | grep libmpi > /dev/null && command -v mpirun > /dev/null; then return 0; fi
  echo "bersim built without MPI or no mpirun: the 3-rank case is not run"
  return 1
}

# The command on 3 ranks of this machine. As root (CI's container) Open MPI
# asks for both the flag and the variables. Open MPI's own allocations
# outlive MPI_Finalize and would be reported as leaks by the sanitizer
# build: only leak detection is off.
on_3_ranks() {
  OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ASAN_OPTIONS=detect_leaks=0 \
    mpirun --oversubscribe --allow-run-as-root -n 3 --mca btl self,vader "$@"
}

# Waits (30 s at most) until checkpoint $1 shows frames of the first point.
wait_for_first_frames() {
  for _ in $(seq 1 3000); do
    if [ -f "$1" ] && awk '$1 == "point" && $2 == 0 && $5 > 0 { found = 1 } END { exit !found }' "$1"; then return; fi
    sleep 0.01
  done
}

# bersim with these arguments draws its curve into a PNG file (when
# matplotlib is there).
check_plot() {
  if /usr/bin/python3 -c "import matplotlib" 2> /dev/null; then
    "$bersim" "$@" --plot curve.png > /dev/null
    [ "$(head -c 8 curve.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "--plot wrote no PNG"
  else
    echo "matplotlib not found: the plot is not drawn"
  fi
}
