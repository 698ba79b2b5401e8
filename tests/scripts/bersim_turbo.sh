#!/usr/bin/env bash
# bersim --turbo as a script calls it: the same counts with 1 thread, 3
# threads and 3 MPI ranks; a run killed with SIGKILL and restarted from its
# checkpoint ending with the counts of an uninterrupted run; a checkpoint
# of another block size refused; the rate column; the plot.
#   bersim_turbo.sh <source dir> <build dir>
set -euo pipefail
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

sim=(--turbo lte --k 40 --iterations 4 --early-stop --ebn0 0:3:1 --frame-errors 40 --seed 5)
"$bersim" "${sim[@]}" --threads 1 --csv one.csv > one.txt
"$bersim" "${sim[@]}" --threads 3 --csv three.csv > /dev/null
cmp one.csv three.csv || fail "1 and 3 threads: $(diff one.csv three.csv)"
grep -q "rate 40/132 with the tail" one.txt || fail "the rate is not said: $(head -1 one.txt)"
# Every point's rate column is K / (3K + 12), and a point stops at its
# 40th frame error (or, above the waterfall, at 10^9 bits: not here).
awk -F, 'NR > 1 { if ($17 != "0.30303" || $16 != "turbo-max-log" || ($5 != 40 && $2 < 1e9)) bad = 1 } END { exit bad }' one.csv ||
  fail "rate or stopping rule: $(cat one.csv)"
[ "$(wc -l < one.csv)" = 5 ] || fail "not 4 points: $(cat one.csv)"

if ldd "$bersim" | grep libmpi > /dev/null && command -v mpirun > /dev/null; then
  OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ASAN_OPTIONS=detect_leaks=0 \
    mpirun --oversubscribe --allow-run-as-root -n 3 --mca btl self,vader \
    "$bersim" "${sim[@]}" --threads 2 --csv mpi.csv > /dev/null 2> mpi_err.txt ||
    fail "mpirun: $(cat mpi_err.txt)"
  cmp one.csv mpi.csv || fail "3 ranks: $(diff one.csv mpi.csv)"
else
  echo "bersim built without MPI or no mpirun: the 3-rank case is not run"
fi

long=(--turbo lte --k 1024 --ebn0 0:1:0.5 --frame-errors 1000000 --bits 30000000 --seed 9 --threads 1)
"$bersim" "${long[@]}" --csv whole.csv > /dev/null
"$bersim" "${long[@]}" --checkpoint run.cp --csv resumed.csv > /dev/null &
pid=$!
pids+=("$pid")
for _ in $(seq 1 3000); do
  if [ -f run.cp ] && awk '$1 == "point" && $2 == 0 && $5 > 0 { found = 1 } END { exit !found }' run.cp; then break; fi
  sleep 0.01
done
kill -9 "$pid" 2> /dev/null || fail "the run ended before it could be killed"
wait "$pid" 2> /dev/null || true
grep -q '^point 2 .* 0$' run.cp || fail "the run was killed after its last point: $(cat run.cp)"
"$bersim" "${long[@]}" --checkpoint run.cp --csv resumed.csv > /dev/null
cmp whole.csv resumed.csv || fail "resumed run: $(diff whole.csv resumed.csv)"
set +e
"$bersim" --turbo lte --k 2048 --ebn0 0:1:0.5 --frame-errors 1000000 --bits 30000000 --seed 9 \
  --checkpoint run.cp > /dev/null 2> other.txt
status=$?
set -e
[ "$status" = 2 ] && grep -qF "bersim: checkpoint run.cp belongs to other arguments" other.txt ||
  fail "a checkpoint of K = 1024 for K = 2048: status $status, $(cat other.txt)"

if /usr/bin/python3 -c "import matplotlib" 2> /dev/null; then
  "$bersim" "${sim[@]}" --plot curve.png > /dev/null
  [ "$(head -c 8 curve.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "--plot wrote no PNG"
else
  echo "matplotlib not found: the plot is not drawn"
fi
echo "bersim --turbo: all checks passed"
