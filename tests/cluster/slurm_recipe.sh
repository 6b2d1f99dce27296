#!/usr/bin/env bash
# docs/ensembles.md's recipes, run as the doc writes them (the commands are
# taken from the doc itself, on 24 runs instead of 1000), on a Slurm cluster
# and an ssh server of this test's own on this machine:
# - the Slurm array job and the merge job that waits for it, from a folder
#   laid out as a checkout and from a copy of the installed examples;
# - a task cancelled before it ran: the merge fails and names the missing
#   slice, the task is requeued, the merge run again;
# - a slice run again alone, then merged;
# - GNU parallel on this machine, and across "other machines" through ssh
#   to localhost (-S, --basefile, --return, --cleanup);
# each merge's outputs byte for byte as the run on one machine. Skipped
# (exit 77) with one line only where the daemons cannot start.
# Usage: slurm_recipe.sh BUILD_DIR   (burnwatch-sim lies in it)
set -u
unset SLURM_CONF
BUILD=$(readlink -f "${1:?usage: slurm_recipe.sh BUILD_DIR}")
SIM=$BUILD/burnwatch-sim
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
DOC=$ROOT/docs/ensembles.md
RUNS=24
OUTPUTS=(summary.csv stats.csv bp.png bp.asc structures.csv)
START=$SECONDS
fail() { echo "slurm_recipe: FAIL: $*" >&2; exit 1; }
skip() { echo "slurm_recipe: SKIP: $*"; exit 77; }
[ -x "$SIM" ] || fail "$SIM is not an executable"
for p in sbatch slurmctld slurmd munged sshd parallel rsync; do
    command -v "$p" >/dev/null || fail "$p is not installed (make test installs it)"
done
[ "$(id -u)" = 0 ] || skip "the Slurm daemons of this test run as root, and this is not root"

CLUSTER=$(mktemp -d "$BUILD/slurm_recipe_XXXXXX") || fail "no folder under $BUILD"
. "$HERE/cluster_lib.sh"
finish() {
    # Only this test's own cluster's jobs, never a cluster of the machine's.
    [ "${SLURM_CONF:-}" = "$CLUSTER/slurm.conf" ] && squeue -h -o %i 2>/dev/null | xargs -r scancel 2>/dev/null
    sshd_stop
    cluster_stop
    rm -rf "$CLUSTER"
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

# doc_block HEADING: the first code block after the line HEADING of the
# doc, each command on one line (backslash-newline joined).
doc_block() {
    awk -v h="$1" '$0 == h { found = 1; next } found && /^```/ { if (inside) exit; inside = 1; next } inside { print }' "$DOC" |
        sed -e ':a' -e '/\\$/N; s/\\\n//; ta'
}
# doc_line TEXT: the command in backquotes on the doc's line that holds TEXT.
doc_line() { grep -F -- "$1" "$DOC" | head -1 | sed -e 's/^[^`]*`//' -e 's/`.*$//'; }
# like_checkout FOLDER: the examples and the map as in a source checkout,
# with the runner at ./build/burnwatch-sim.
like_checkout() {
    mkdir -p "$1/build" && cp -r "$ROOT/examples" "$ROOT/fmap.dat" "$1/" && ln -s "$SIM" "$1/build/burnwatch-sim"
}
# same_as_one FOLDER WHAT: every output in FOLDER as the one-machine run's.
same_as_one() {
    local f
    for f in "${OUTPUTS[@]}"; do
        [ -f "$1/$f" ] || fail "$2: no $f in $1"
        cmp -s "$1/$f" "$CLUSTER/one/$f" || fail "$2: $f differs from the one-machine run's"
    done
}
jobs_done() { [ -z "$(squeue -h -j "$1" 2>/dev/null)" ]; }
job_field() { scontrol show job "$1" 2>/dev/null | tr ' ' '\n' | sed -n "s/^$2=//p" | head -1; }
wait_jobs() {
    poll 60 jobs_done "$1" && return 0
    [ -z "${KEEP_LOGS:-}" ] || cp -r "$CLUSTER/log" "$CLUSTER/checkout/logs" "$KEEP_LOGS/"
    fail "jobs $1 still queued after 60 s: $(squeue -h -j "$1" -o '%i %T %r' | tr '\n' ' ')"
}

# The reference: the whole run list on one machine.
mkdir -p "$CLUSTER/one" && cd "$ROOT" || fail "set-up"
"$SIM" examples/burn-probability.scn --runs $RUNS --summary "$CLUSTER/one/summary.csv" --stats "$CLUSTER/one/stats.csv" \
    --burn-map "$CLUSTER/one/bp.png" --burn-grid "$CLUSTER/one/bp.asc" --structures "$CLUSTER/one/structures.csv" --quiet ||
    fail "the run on one machine"

cluster_start || skip "the Slurm daemons cannot start here: $CLUSTER_WHY"
export SLURM_CONF

# 1. The Slurm recipe as written, from a folder laid out as a checkout.
SLURM_RECIPE=$(doc_block "### A Slurm array job")
[[ $SLURM_RECIPE == *"sbatch --parsable --array=1-8"* && $SLURM_RECIPE == *"afterany:\$job"* ]] ||
    fail "docs/ensembles.md's Slurm recipe is not there: $SLURM_RECIPE"
W=$CLUSTER/checkout && like_checkout "$W" && cd "$W" || fail "set-up"
export RUNS
unset BURNWATCH_SIM SLICES ENSEMBLE
eval "$SLURM_RECIPE" >merge-job || fail "the recipe's commands: $SLURM_RECIPE"
merge=$(cat merge-job)
[ -n "${job:-}" ] && [ -n "$merge" ] || fail "the recipe gave no job ids (array: ${job:-}, merge: $merge)"
wait_jobs "$job,$merge"
[ "$(job_field "$merge" JobState)" = COMPLETED ] ||
    fail "the merge job ended $(job_field "$merge" JobState): $(cat logs/slurm-"$merge"_* 2>/dev/null)"
[ "$(ls "parts/$job" | wc -l)" = 8 ] || fail "not eight parts in parts/$job: $(ls "parts/$job")"
same_as_one "out/$job" "the Slurm recipe"
grep -q "runs" "logs/slurm-${job}_1.out" || fail "task 1's log shows no progress: $(cat "logs/slurm-${job}_1.out")"
first=$job

# 1b. The same from the installed package: the examples folder and the map
# copied from the data folder, burnwatch-sim on the PATH (no ./build here).
cmake --install "$BUILD" --prefix "$CLUSTER/prefix" >/dev/null || fail "cmake --install"
DATA=$CLUSTER/prefix/share/games/burnwatch
[ -x "$DATA/examples/burn-probability.sbatch" ] || fail "the package has no examples/burn-probability.sbatch"
W=$CLUSTER/installed-copy && mkdir -p "$W" && cp -r "$DATA/examples" "$DATA/fmap.dat" "$W/" && cd "$W" || fail "set-up"
PATH=$CLUSTER/prefix/bin:$PATH eval "$SLURM_RECIPE" >merge-job || fail "the recipe from the installed package"
merge=$(cat merge-job)
wait_jobs "$job,$merge"
same_as_one "out/$job" "the Slurm recipe from the installed package"
grep -q "runs" "logs/slurm-${job}_1.out" || fail "the installed runner's task 1 log: $(cat "logs/slurm-${job}_1.out")"
cd "$CLUSTER/checkout" || fail "set-up"

# 2. Two tasks that do not end well: task 3 fails (its part's name is taken
# by a folder), task 5 is cancelled before it runs. The merge fails loudly
# and writes nothing; task 3 is requeued, slice 5 run again alone, and the
# merge run again gives the same bytes.
host=$(sinfo -h -o %n | head -1)
scontrol update nodename="$host" state=drain reason=test || fail "cannot hold the node"
eval "$SLURM_RECIPE" >merge-job || fail "the recipe's commands, again"
merge=$(cat merge-job)
mkdir -p "parts/$job/part-3.part"
scancel "${job}_5" || fail "scancel ${job}_5"
scontrol update nodename="$host" state=resume || fail "cannot resume the node"
wait_jobs "$job,$merge"
[ "$(job_field "$merge" JobState)" = FAILED ] || fail "the merge without slices 3 and 5 ended $(job_field "$merge" JobState)"
grep -q "slice 3/8 is missing" logs/slurm-"$merge"_* || fail "the merge's log: $(cat logs/slurm-"$merge"_*)"
grep -q "part-3.part: it is a directory" "logs/slurm-${job}_3.out" || fail "task 3's log: $(cat "logs/slurm-${job}_3.out")"
[ ! -e "out/$job/summary.csv" ] || fail "the failed merge wrote out/$job/summary.csv"
rmdir "parts/$job/part-3.part"
requeue=$(doc_line "scontrol requeue JOB_K" | sed "s/JOB_K/${job}_3/")
eval "$requeue" || fail "$requeue"
now=$(doc_line "scontrol update jobid=JOB_K" | sed "s/JOB_K/${job}_3/")
eval "$now" || fail "$now"
alone=$(doc_line "sbatch --array=K" | sed -e 's/--array=K/--array=5/' -e "s/ENSEMBLE=JOB/ENSEMBLE=$job/" -e 's/^sbatch /sbatch --parsable /')
job5=$(eval "$alone") || fail "$alone"
wait_jobs "$job,$job5"
[ -f "parts/$job/part-3.part" ] || fail "the requeued task wrote no part: $(cat "logs/slurm-${job}_3.out")"
[ -f "parts/$job/part-5.part" ] || fail "slice 5 alone wrote no part: $(cat logs/slurm-"$job5"_5.out)"
merge_again=$(doc_line "examples/burn-probability.sbatch merge\`." | sed -e "s/ENSEMBLE=JOB/ENSEMBLE=$job/" -e 's/^sbatch /sbatch --parsable /')
merge=$(eval "$merge_again") || fail "$merge_again"
wait_jobs "$merge"
same_as_one "out/$job" "the merge after a task requeued and a slice run alone"
[ -z "$(ls -A "parts/$first" | grep -v '^part-[1-8]\.part$')" ] || fail "left in parts/$first: $(ls -A "parts/$first")"
echo "slurm_recipe: Slurm: array and merge, a failed task requeued, a cancelled one run alone: all as one machine ($((SECONDS - START)) s)"

# 4. GNU parallel on this machine, as written.
LOCAL_RECIPE=$(doc_block "### Local processes with GNU parallel")
[[ $LOCAL_RECIPE == *"parallel"* ]] || fail "docs/ensembles.md's GNU parallel recipe is not there"
W=$CLUSTER/parallel && like_checkout "$W" && cd "$W" || fail "set-up"
eval "${LOCAL_RECIPE//--runs 1000/--runs $RUNS}" || fail "the GNU parallel recipe"
same_as_one out "the GNU parallel recipe"

# 5. GNU parallel across machines through ssh: two host names of the
# test's own sshd, whose sessions find burnwatch-sim on their PATH.
SSH_RECIPE=$(doc_block "### Other machines through GNU parallel and ssh")
[[ $SSH_RECIPE == *"-S host1,host2"* && $SSH_RECIPE == *"--return"* ]] || fail "docs/ensembles.md's ssh recipe is not there"
mkdir -p "$CLUSTER/installed" && ln -s "$SIM" "$CLUSTER/installed/burnwatch-sim"
SSH_PATH=$CLUSTER/installed:/usr/bin:/bin
sshd_start || skip "the test's own sshd cannot start here: $SSH_WHY"
W=$CLUSTER/ssh-run && mkdir -p "$W" && cp -r "$ROOT/examples" "$ROOT/fmap.dat" "$W/" && cd "$W" || fail "set-up"
PARALLEL_SSH="ssh -F $CLUSTER/ssh/config" PATH=$CLUSTER/installed:$PATH \
    bash -c "${SSH_RECIPE//--runs 1000/--runs $RUNS}" || fail "the ssh recipe"
same_as_one out "the GNU parallel recipe through ssh"
[ ! -e "$HOME/burnwatch-ensemble" ] || fail "--cleanup left $HOME/burnwatch-ensemble"
echo "slurm_recipe: GNU parallel, here and through ssh: as one machine ($((SECONDS - START)) s in all)"
