#!/usr/bin/env bash
# bersim as a script calls it: refused arguments, damaged checkpoints and
# special files (exit 2, one line, before any work, never a wait), the same
# counts with 1 thread, 3 threads and 3 MPI ranks, and with 1 and 3 threads
# for punctured, tail-biting, hard-decision, QAM and fading links (their
# union bounds held where they have one), a run killed with SIGKILL
# (a second run on its checkpoint refused meanwhile) and restarted from its
# checkpoint ending with the counts of an uninterrupted run, and the plot.
#   bersim.sh <source dir> <build dir>
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=bersim_common.bash
source "$(dirname "$0")/bersim_common.bash"

# ---- refused arguments: exit status 2, one line on stderr, nothing else ----
# Checkpoints damaged in ways a disk, a copy or an editor can: cut short
# (inside the arguments line), a digit changed, read-only; and files that
# are no checkpoint, which must be refused without waiting (the timeout
# turns a wait into a failure).
"$bersim" --seed 5 --ebn0 1 --bits 1000 --frame 1000 --checkpoint other.cp > /dev/null
head -c 40 other.cp > cut.cp
awk '$1 == "point" { $4 += 1 } { print }' other.cp > digit.cp  # one more bit error
! cmp -s other.cp digit.cp || fail "the test did not change a digit: $(cat digit.cp)"
cp other.cp readonly.cp && chmod 444 readonly.cp
mkfifo fifo
while IFS='|' read -r args message; do
  [ -n "$args" ] || continue
  set +e
  # shellcheck disable=SC2086
  timeout 20 "$bersim" --csv refused.csv $args > out.txt 2> err.txt
  status=$?
  set -e
  [ "$status" != 124 ] || fail "bersim $args: still waiting after 20 s"
  [ "$status" = 2 ] || fail "bersim $args: exit status $status, not 2"
  [ ! -s out.txt ] || fail "bersim $args: wrote to stdout: $(head -c 200 out.txt)"
  [ "$(wc -l < err.txt)" = 1 ] || fail "bersim $args: not one line on stderr: $(cat err.txt)"
  grep -qF -- "bersim: $message" err.txt || fail "bersim $args: stderr '$(cat err.txt)' lacks '$message'"
  [ ! -e refused.csv ] || fail "bersim $args: wrote the CSV file"
done <<'CASES'
--bogus|unknown option "--bogus" (bersim --help lists the options)
--code 133,0|--code 133,0: generator 2 is zero: its output carries nothing
--code 0,0|--code 0,0: the generators of input line 1 are all zero
--code 133,19|--code 133,19: generator "19" is not an octal number
--code 1,3 --feedback 7|--code 1,3: inputs 0 and 1 leave state 0 with the same label
--code 6,5|--code 6,5: a catastrophic code: its generators share the factor 3 (octal), so finitely many channel errors can cause infinitely many bit errors
--feedback 9|--feedback 9: "9" is not an octal number
--ebn0 5:1:1|--ebn0 5:1:1: the range is empty
--ebn0 1:5:0|--ebn0 1:5:0: the step must be positive
--ebn0 1:x|--ebn0 takes FROM:TO:STEP in dB, not "1:x"
--errors 0|--errors takes a number of bit errors from 1 to
--bits 2.5|--bits takes a number of bits from 1 to
--frame 0|--frame takes data bits per frame from 1 to 10000000, not "0"
--seed -1|--seed takes a seed from 0 to 4294967295, not "-1"
--seed 4294967296|--seed takes a seed from 0 to 4294967295
--threads 0|--threads takes a number of threads from 1 to 1024
--decoder bcjr|--decoder takes viterbi|log-map|max-log, not "bcjr"
--modulation 8psk|--modulation takes bpsk|qpsk|16qam|64qam, not "8psk"
--channel rician|--channel takes awgn|rayleigh|block-rayleigh, not "rician"
--demapper fast|--demapper takes exact|max-log, not "fast"
--hard=1|--hard takes no value
--puncture 7/8|--puncture 7/8: no preset pattern for the rate 7/8 (the presets of 133,171 are 1/2, 2/3, 3/4 and 5/6)
--puncture 1x,10|--puncture 1x,10: a pattern is rows of 0s and 1s separated by ','
--puncture 110,10|--puncture 110,10: the pattern's rows differ in length
--puncture 000,000|--puncture 000,000: the pattern sends nothing
--puncture 110|--puncture 110: 1 row for a code of 2 outputs per step (one row per generator column)
--puncture 100,000|--puncture 100,000: it sends 1 bit for every 3 data bits, a rate above 1
--code 5,7 --puncture 3/4|--puncture 3/4: the preset rates are patterns of the code 133,171; give --code 5,7 a pattern of 2 rows
--code 1,5 --feedback 7 --tail-biting|--tail-biting: tail-biting frames are encoded for feedforward codes only (--feedback 0)
--tail-biting --decoder log-map|--tail-biting is decoded by --decoder viterbi only
--wrap-passes 2|--wrap-passes needs --tail-biting
--bit-order reversed|--bit-order takes library|common, not "reversed"
--frames fifo|--frames fifo cannot be written: it is a FIFO that no process reads
--frames refused.csv|--frames refused.csv names a file of another output
--tail-biting --wrap-passes 0|--wrap-passes takes a number of passes from 1 to 100, not "0"
--bits 100 --frame 1000|--bits 100 is less than one frame of 1000 bits
--code 7,5,3;1,1,1 --frame 1001|--frame 1001 is not a multiple of the 2 input bits per step
--errors|--errors needs a value
--checkpoint /nonexistent/folder/run.cp|checkpoint /nonexistent/folder/run.cp cannot be written
--checkpoint other.cp|checkpoint other.cp belongs to other arguments (--code 133,171 --feedback 0 --ebn0 1:1:1
--checkpoint cut.cp|checkpoint cut.cp is damaged: it does not end with its checksum line (cut short?)
--seed 5 --ebn0 1 --bits 1000 --frame 1000 --decoder log-map --checkpoint other.cp|checkpoint other.cp belongs to other arguments (--code 133,171 --feedback 0 --ebn0 1:1:1 --errors 200 --frame-errors 0 --bits 1000 --frame 1000 --seed 5 --modulation bpsk --channel awgn --decoder viterbi)
--seed 5 --ebn0 1 --bits 1000 --frame 1000 --checkpoint digit.cp|checkpoint digit.cp is damaged: its checksum does not match
--seed 5 --ebn0 1 --bits 1000 --frame 1000 --checkpoint readonly.cp|checkpoint readonly.cp cannot be written: it is read-only
--checkpoint fifo|checkpoint fifo is not a regular file
--checkpoint /dev/zero|checkpoint /dev/zero is not a regular file
--checkpoint .|checkpoint . is not a regular file
--csv fifo|--csv fifo cannot be written: it is a FIFO that no process reads
--plot fifo|--plot fifo cannot be written: it is not a regular file
--csv /nonexistent/folder/r.csv|--csv /nonexistent/folder/r.csv cannot be written
--plot /nonexistent/folder/r.png|--plot /nonexistent/folder/r.png cannot be written
CASES
cmp -s other.cp readonly.cp || fail "the read-only checkpoint was changed"
"$bersim" --help | grep -- "--checkpoint FILE" > /dev/null || fail "--help does not list the options"
"$bersim" --version | grep "^bersim" > /dev/null || fail "--version"

# ---- the same counts whatever the workers ----
sim=(--code 133,171 --ebn0 1:4:1 --errors 60 --bits 300000 --frame 1000 --seed 5)
frames=(--frames-per-point 2 --bit-order common)
"$bersim" "${sim[@]}" --threads 1 --csv one.csv --frames one.frames "${frames[@]}" > one.txt
[ "$(grep -c '^frame ' one.frames)" = 8 ] || fail "--frames: not 2 frames of 4 points: $(grep '^frame' one.frames)"
[ "$(head -1 one.csv)" = ebn0_db,bits,bit_errors,frames,frame_errors,ber,ber_low,ber_high,fer,bit_error_squares,effective_errors,interval,union_bound,modulation,channel,decoder,rate,demapper,input,puncture,termination ] ||
  fail "CSV header: $(head -1 one.csv)"
# The union bound is an upper bound of maximum-likelihood decoding: no
# point may lie above it beyond its interval.
awk -F, 'NR > 1 && ($13 == "" || $7 > $13) { exit 1 }' one.csv || fail "a point above its union bound: $(cat one.csv)"
[ "$(wc -l < one.csv)" = 5 ] || fail "CSV rows: $(cat one.csv)"
# Every point stopped by its rule: 60 errors, or the 300000 bits.
awk -F, 'NR > 1 && !($3 >= 60 || $2 == 300000) { exit 1 }' one.csv || fail "a point stopped early: $(cat one.csv)"
awk -F, 'NR > 1 && $3 > 0 { n++ } END { exit n >= 2 ? 0 : 1 }' one.csv || fail "too few errors to compare: $(cat one.csv)"
"$bersim" "${sim[@]}" --threads 3 --csv three.csv --frames three.frames "${frames[@]}" --progress > three.txt 2> progress.txt
cmp one.csv three.csv || fail "3 threads: $(diff one.csv three.csv)"
cmp one.frames three.frames || fail "3 threads: other frames"
grep -q "Mbit/s" progress.txt || fail "--progress printed no progress line"
"$bersim" "${sim[@]}" --threads 2 --csv quiet.csv > /dev/null 2> quiet.txt
[ ! -s quiet.txt ] || fail "progress on a stderr that is not a terminal: $(cat quiet.txt)"

# Every link likewise: punctured, tail-biting, QAM over fading, hard
# decisions, the soft-in soft-out decoder. The union bound where the link
# has one (tail-biting frames, hard decisions, BPSK over fast fading) holds
# every point too; the CSV names the link.
links=("--puncture 3/4|no bound|bpsk,awgn,viterbi,0.75,exact,soft,110/101,tail"
       "--tail-biting --frame 200|bound|bpsk,awgn,viterbi,0.5,exact,soft,,tail-biting"
       "--tail-biting --wrap-passes 2 --puncture 2/3 --frame 200|no bound|bpsk,awgn,viterbi,0.666667,exact,soft,11/10,tail-biting"
       "--hard --ebn0 3:5:1|bound|bpsk,awgn,viterbi,0.5,exact,hard,,tail"
       "--channel rayleigh --ebn0 3:6:1|bound|bpsk,rayleigh,viterbi,0.5,exact,soft,,tail"
       "--modulation 16qam --channel block-rayleigh --ebn0 6:12:3|no bound|16qam,block-rayleigh,viterbi,0.5,exact,soft,,tail"
       "--modulation 64qam --demapper max-log --ebn0 5:9:2 --decoder max-log|no bound|64qam,awgn,max-log,0.5,max-log,soft,,tail")
for entry in "${links[@]}"; do
  IFS='|' read -r options bound columns <<< "$entry"
  # shellcheck disable=SC2086
  "$bersim" "${sim[@]}" $options --threads 1 --csv link1.csv > /dev/null
  # shellcheck disable=SC2086
  "$bersim" "${sim[@]}" $options --threads 3 --csv link3.csv > /dev/null
  cmp link1.csv link3.csv || fail "$options, 3 threads: $(diff link1.csv link3.csv)"
  awk -F, 'NR > 1 && $3 > 0 { n++ } END { exit n >= 1 ? 0 : 1 }' link1.csv || fail "$options: no errors to compare"
  awk -F, -v want="$columns" 'NR > 1 { split($0, f, ","); got = f[14]; for (i = 15; i <= 21; i++) got = got "," f[i];
    if (got != want) { print got; exit 1 } }' link1.csv || fail "$options: the link's columns are not $columns: $(sed -n 2p link1.csv)"
  if [ "$bound" = bound ]; then
    awk -F, 'NR > 1 && ($13 == "" || $7 > $13) { exit 1 }' link1.csv || fail "$options: a point above its union bound: $(cat link1.csv)"
  else
    awk -F, 'NR > 1 && $13 != "" { exit 1 }' link1.csv || fail "$options: a union bound where there is none: $(cat link1.csv)"
  fi
done

if have_mpi; then
  on_3_ranks "$bersim" "${sim[@]}" --threads 2 --csv mpi.csv --frames mpi.frames "${frames[@]}" > mpi.txt 2> mpi_err.txt ||
    fail "mpirun: $(cat mpi_err.txt)"
  cmp one.csv mpi.csv || fail "3 ranks: $(diff one.csv mpi.csv)"
  cmp one.frames mpi.frames || fail "3 ranks: other frames"
  grep -q "2 thread(s) x 3 rank(s)" mpi.txt || fail "mpirun: not 3 ranks: $(head -1 mpi.txt)"
  [ "$(grep -c '^ *[0-9]' mpi.txt)" = 4 ] || fail "mpirun: the table is not printed once: $(cat mpi.txt)"
fi

# ---- SIGKILL in the middle, then the same command again (a link of its own) ----
long=(--code 133,171 --ebn0 2:3:0.5 --errors 1000000 --bits 3000000 --frame 2000 --seed 9 --threads 1
      --modulation 16qam --puncture 3/4)
"$bersim" "${long[@]}" --csv whole.csv > /dev/null
"$bersim" "${long[@]}" --checkpoint run.cp --csv resumed.csv > /dev/null &
pid=$!
pids+=("$pid")
# Kill it once the checkpoint shows frames of the first point but not the
# end of the run.
wait_for_first_frames run.cp
# A second run on the same checkpoint is refused while the first holds it.
set +e
"$bersim" "${long[@]}" --checkpoint run.cp > /dev/null 2> second.txt
status=$?
set -e
[ "$status" = 2 ] && grep -qF "bersim: checkpoint run.cp is in use by another bersim run (process $pid)" second.txt ||
  fail "a second run on a checkpoint in use: status $status, $(cat second.txt)"
kill -9 "$pid" 2> /dev/null || fail "the run ended before it could be killed"
wait "$pid" 2> /dev/null || true
grep -q '^point 2 .* 0$' run.cp || fail "the run was killed after its last point: $(cat run.cp)"
"$bersim" "${long[@]}" --checkpoint run.cp --csv resumed.csv > /dev/null
cmp whole.csv resumed.csv || fail "resumed run: $(diff whole.csv resumed.csv)"
# A finished checkpoint gives its counts again without work.
"$bersim" "${long[@]}" --checkpoint run.cp --csv again.csv > /dev/null
cmp whole.csv again.csv || fail "finished checkpoint: $(diff whole.csv again.csv)"

# ---- what cannot be had ends the run with one line and status 1 ----
# Metrics beyond any machine's memory (2^16 labels x 10^6 steps x 8 bytes):
# refused before any allocation.
ends_with() {  # status, the last line of stderr
  local want=$1 line=$2
  shift 2
  set +e
  "$@" > /dev/null 2> err.txt
  local status=$?
  set -e
  [ "$status" = "$want" ] || fail "$*: exit status $status, not $want: $(cat err.txt)"
  tail -1 err.txt | grep -qF -- "$line" || fail "$*: stderr '$(cat err.txt)' does not end with '$line'"
}
ends_with 1 "more than the machine's memory; use fewer --threads or a shorter --frame" \
  "$bersim" --code 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,3 --frame 1000000 --threads 1 --ebn0 0 --bits 1000000
[ "$(wc -l < err.txt)" = 1 ] || fail "more than one line: $(cat err.txt)"
# Under a limit of the address space: the worker's metrics (300 MB), the
# decoder's tables (600 MB), the stacks of 1000 threads (1 GB). The
# sanitizers reserve terabytes of address space: these need a plain build.
if ! ldd "$bersim" | grep -E 'libasan|libtsan' > /dev/null; then
  for limit in 300000 600000; do
    (ulimit -v $limit && ends_with 1 "bersim: out of memory: use fewer --threads or a shorter --frame" \
      "$bersim" --frame 10000000 --threads 1 --ebn0 0 --bits 10000000)
  done
  (ulimit -v 1000000 && ends_with 1 "bersim: the worker threads cannot be started" \
    "$bersim" --frame 100 --threads 1000 --ebn0 0 --bits 1000000)
fi

# ---- the plot ----
check_plot "${sim[@]}"
echo "bersim: all cases pass"
