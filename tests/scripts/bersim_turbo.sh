#!/usr/bin/env bash
# bersim --turbo as a script calls it: the same counts with 1 thread, 3
# threads and 3 MPI ranks; a run killed with SIGKILL and restarted from its
# checkpoint ending with the counts of an uninterrupted run; a checkpoint
# of another block size refused; the rate column; the plot.
#   bersim_turbo.sh <source dir> <build dir>
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bersim_common.bash
source "$(dirname "$0")/bersim_common.bash"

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

if have_mpi; then
  on_3_ranks "$bersim" "${sim[@]}" --threads 2 --csv mpi.csv > /dev/null 2> mpi_err.txt ||
    fail "mpirun: $(cat mpi_err.txt)"
  cmp one.csv mpi.csv || fail "3 ranks: $(diff one.csv mpi.csv)"
fi

long=(--turbo lte --k 1024 --ebn0 0:1:0.5 --frame-errors 1000000 --bits 30000000 --seed 9 --threads 1)
"$bersim" "${long[@]}" --csv whole.csv > /dev/null
"$bersim" "${long[@]}" --checkpoint run.cp --csv resumed.csv > /dev/null &
pid=$!
pids+=("$pid")
wait_for_first_frames run.cp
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

check_plot "${sim[@]}"
echo "bersim --turbo: all checks passed"
