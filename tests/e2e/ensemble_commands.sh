#!/usr/bin/env bash
# The ensemble commands' edges, without a scheduler (tests/cluster runs the
# recipes on a real Slurm): the Slurm array script run as its tasks would
# run it, merged, and merged without a slice; the task ids it refuses; the
# runner it takes; --shard auto from each scheduler's index; signals, which
# leave nothing behind; a closed or full standard output. No display is
# needed.
# Usage: ensemble_commands.sh PATH_TO_BURNWATCH   (burnwatch-sim lies beside it)
set -u
BIN=$(readlink -f "${1:?usage: ensemble_commands.sh PATH_TO_BURNWATCH}")
SIM=$(dirname "$BIN")/burnwatch-sim
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
fail() { echo "ensemble_commands: FAIL: $*" >&2; exit 1; }
[ -x "$SIM" ] || fail "$SIM is not an executable"

DIR=$(mktemp -d "${TMPDIR:-/tmp}/bw_ensemble_XXXXXX") || fail "no temporary folder"
trap 'rm -rf "$DIR"' EXIT
RUNS=24
OUTPUTS=(summary.csv stats.csv bp.png bp.asc structures.csv)
# The whole run list on one machine.
mkdir -p "$DIR/local" && cp -r "$ROOT/examples" "$ROOT/fmap.dat" "$DIR/local/" && cd "$DIR/local" || fail "set-up"
mkdir -p one
"$SIM" examples/burn-probability.scn --runs $RUNS --summary one/summary.csv --stats one/stats.csv --burn-map one/bp.png \
    --burn-grid one/bp.asc --structures one/structures.csv --quiet || fail "the run on one machine"
[ "$(wc -l < one/summary.csv)" = $((RUNS + 4)) ] || fail "the summary has not $RUNS runs"

# The Slurm array script, as its tasks would run it, in a folder laid out
# as a checkout (the runner at ./build/burnwatch-sim); then its merge.
mkdir -p "$DIR/slurm/build" && cp -r "$ROOT/examples" "$ROOT/fmap.dat" "$DIR/slurm/" && cd "$DIR/slurm" || fail "set-up"
ln -s "$SIM" build/burnwatch-sim
task() {  # task ID [VAR=VALUE...]: array task ID of job 77, as Slurm sets it for --array=1-3
    local id=$1; shift
    env -u BURNWATCH_SIM SLURM_ARRAY_JOB_ID=77 SLURM_ARRAY_TASK_ID=$id SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_MIN=1 \
        SLURM_ARRAY_TASK_MAX=3 SLURM_ARRAY_TASK_STEP=1 SLURM_CPUS_PER_TASK=2 RUNS=$RUNS "$@" bash examples/burn-probability.sbatch
}
for k in 1 2 3; do task $k 2>"log-$k" || fail "array task $k: $(cat "log-$k")"; done
# Its log shows a few plain lines of progress, not a bar's redraws.
grep -qx "8/8 runs" log-1 || fail "task 1's log shows no progress: $(cat log-1)"
! grep -q $'\r' log-1 || fail "task 1's log holds a progress bar"
ENSEMBLE=77 SLICES=3 RUNS=$RUNS bash examples/burn-probability.sbatch merge 2>/dev/null || fail "the script's merge"
for f in "${OUTPUTS[@]}"; do cmp -s "out/77/$f" "$DIR/local/one/$f" || fail "the Slurm $f differs from the one-machine $f"; done
# A missing slice fails the merge loudly; nothing is written.
rm parts/77/part-2.part out/77/*
msg=$(ENSEMBLE=77 SLICES=3 RUNS=$RUNS bash examples/burn-probability.sbatch merge 2>&1) && fail "a merge without slice 2 succeeded"
[[ $msg == *"slice 2/3 is missing"* ]] || fail "a merge without slice 2: $msg"
[ -z "$(ls out/77)" ] || fail "a failed merge wrote $(ls out/77)"

# The task's number: refused unless it is a slice 1..M, with a line of its own.
check_refused() {  # MESSAGE ID VAR=VALUE...
    local want=$1; shift
    msg=$(task "$@" 2>&1) && fail "task $* ran"
    [[ $msg == *"$want"* ]] || fail "task $*: $msg"
}
check_refused "array task 4 is not a slice 1..3" 4
check_refused "array task 0 is not a slice 1..3" 0 SLICES=3
check_refused "the array steps by 2: number it 1-M" 3 SLURM_ARRAY_TASK_STEP=2
check_refused "run this as an array job: sbatch --array=1-M" "" 
# A 0-based array counts its slices from 0; a task alone reruns its slice.
rm -rf parts/77 && task 0 SLURM_ARRAY_TASK_MIN=0 SLURM_ARRAY_TASK_MAX=2 2>/dev/null && [ -f parts/77/part-1.part ] ||
    fail "task 0 of a 0-based array did not run slice 1"
task 2 SLURM_ARRAY_JOB_ID=90 SLURM_ARRAY_TASK_COUNT=1 SLURM_ARRAY_TASK_MIN=2 SLURM_ARRAY_TASK_MAX=2 SLICES=3 ENSEMBLE=77 \
    2>/dev/null && [ -f parts/77/part-2.part ] || fail "--array=2 with SLICES=3 did not rerun slice 2 into parts/77"

# The runner the script takes: BURNWATCH_SIM, else ./build/burnwatch-sim,
# else burnwatch-sim on the PATH.
mkdir -p "$DIR/bin" "$DIR/installed" && cp -r "$ROOT/examples" "$ROOT/fmap.dat" "$DIR/installed/"
printf '#!/bin/sh\necho "on the PATH $*" >&2\n' >"$DIR/bin/burnwatch-sim" && chmod +x "$DIR/bin/burnwatch-sim"
printf '#!/bin/sh\necho "given $*" >&2\n' >"$DIR/bin/given" && chmod +x "$DIR/bin/given"
which_runner() { (cd "$1" && shift && PATH=$DIR/bin:$PATH task 1 "$@" 2>&1 | head -1); }
[[ $(which_runner "$DIR/installed") == "on the PATH examples/burn-probability.scn --runs $RUNS --shard 1/3 "* ]] ||
    fail "without ./build the script does not take burnwatch-sim on the PATH: $(which_runner "$DIR/installed")"
[[ $(which_runner "$DIR/slurm" BURNWATCH_SIM="$DIR/bin/given") == "given "* ]] || fail "the script does not take BURNWATCH_SIM first"
[[ $(which_runner "$DIR/installed" PATH=/usr/bin:/bin) == *"cannot find the runner burnwatch-sim: set BURNWATCH_SIM"* ]] ||
    fail "no runner anywhere: $(which_runner "$DIR/installed" PATH=/usr/bin:/bin)"

# --shard auto: the slice from each scheduler's array index.
cd "$DIR/local" || fail "set-up"
"$SIM" examples/burn-probability.scn --runs $RUNS --shard 2/3 --part two.part --quiet || fail "slice 2/3"
for env in "SLURM_ARRAY_TASK_ID=2 SLURM_ARRAY_TASK_COUNT=3" "JOB_COMPLETION_INDEX=1" "AWS_BATCH_JOB_ARRAY_INDEX=1"; do
    shard=auto; [[ $env == SLURM* ]] || shard=auto/3
    env $env "$SIM" examples/burn-probability.scn --runs $RUNS --shard $shard --part auto.part --quiet || fail "--shard $shard with $env"
    cmp -s auto.part two.part || fail "--shard $shard with $env is not slice 2/3"
done
msg=$(env JOB_COMPLETION_INDEX=3 "$SIM" examples/burn-probability.scn --runs $RUNS --shard auto/3 --part x.part 2>&1)
[ $? = 2 ] && [[ $msg == *"JOB_COMPLETION_INDEX 3 gives slice 4, not one of 1..3"* ]] || fail "an index past M: $msg"

# A signal ends the runner with 128 + its number and leaves nothing: not
# the folder it made, not a frame, not a temporary file.
scn=$DIR/local/long.scn
printf 'map %s\nfires random 3\nstop minutes 100000\n' "$DIR/local/fmap.dat" >"$scn"
for sig in TERM INT HUP QUIT; do
    rm -rf "$DIR/sig" && mkdir -p "$DIR/sig"
    "$SIM" "$scn" --timelapse 1 "$DIR/sig/new/frames" --csv "$DIR/sig/c.csv" --quiet 2>/dev/null &
    pid=$!
    for _ in $(seq 1 200); do [ -n "$(ls -A "$DIR/sig/new/frames" 2>/dev/null)" ] && break; sleep 0.05; done
    [ -n "$(ls -A "$DIR/sig/new/frames" 2>/dev/null)" ] || { kill -9 $pid; fail "no frame after 10 s"; }
    kill -$sig $pid
    wait $pid
    code=$?
    want=$((128 + $(kill -l $sig)))
    [ $code = $want ] || fail "SIG$sig: exit code $code, not $want"
    [ -z "$(ls -A "$DIR/sig")" ] || fail "SIG$sig left $(cd "$DIR/sig" && find . | tr '\n' ' ')"
done

# A closed or full standard output with --csv - is an error, and the other
# outputs are not written.
printf 'map %s\nfires random 1\nstop minutes 5\n' "$DIR/local/fmap.dat" >"$DIR/local/short.scn"
rm -rf "$DIR/out" && mkdir "$DIR/out"
msg=$("$SIM" "$DIR/local/short.scn" --csv - --png "$DIR/out/p.png" --quiet 2>&1 >&-)
[ $? = 1 ] && [[ $msg == *"cannot write standard output: it is closed"* ]] || fail "--csv - to a closed stdout: $msg"
msg=$("$SIM" "$DIR/local/short.scn" --csv - --png "$DIR/out/p.png" --quiet 2>&1 >/dev/full)
[ $? = 1 ] && [[ $msg == *"cannot write standard output: No space left on device"* ]] || fail "--csv - to /dev/full: $msg"
[ -z "$(ls -A "$DIR/out")" ] || fail "a failed standard output left $(ls -A "$DIR/out")"
# Memory that runs out is one line and exit code 1: a part of a run list of
# 900,000 runs needs some 36 MB for their records at merge.
printf 'map %s\nfires random 1\nstop minutes 5\nvary fire_speed SLOW NORMAL FAST\nvary fires 1 2 3 4 5\n' "$DIR/local/fmap.dat" \
    >"$DIR/local/wide.scn"
"$SIM" "$DIR/local/wide.scn" --runs 60000 --shard 900000/900000 --part "$DIR/local/wide.part" --quiet --jobs 1 || fail "the wide part"
msg=$(ulimit -v 30000; "$SIM" merge "$DIR/local/wide.part" --summary "$DIR/out/wide.csv" 2>&1)
[ $? = 1 ] && [ "$msg" = "burnwatch-sim: out of memory" ] || fail "a merge out of memory: $msg"

# Control characters from an input file are shown, not sent to the terminal.
printf 'map %s\nfires random 1\nwind \033]0;owned\007\n' "$DIR/local/fmap.dat" >"$DIR/local/esc.scn"
msg=$("$SIM" "$DIR/local/esc.scn" --png "$DIR/out/e.png" 2>&1)
[ $? = 1 ] && [[ $msg == *'\x1b]0;owned\x07'* ]] && [[ $msg != *$'\033'* ]] || fail "an ESC in a scenario line: $(printf %q "$msg")"
echo "ensemble_commands: the Slurm script, --shard auto, signals, standard output and memory behave"
