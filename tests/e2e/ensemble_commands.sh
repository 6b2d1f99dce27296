#!/usr/bin/env bash
# The ensemble commands as docs/ensembles.md gives them, on a shorter run
# list: eight slices run by GNU parallel and merged; the Slurm array script
# run as its three tasks would run it, and merged; the whole run list on one
# machine. All three give the same bytes. No display is needed.
# Usage: ensemble_commands.sh PATH_TO_BURNWATCH   (burnwatch-sim lies beside it)
set -u
BIN=$(readlink -f "${1:?usage: ensemble_commands.sh PATH_TO_BURNWATCH}")
SIM=$(dirname "$BIN")/burnwatch-sim
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
fail() { echo "ensemble_commands: FAIL: $*" >&2; exit 1; }
[ -x "$SIM" ] || fail "$SIM is not an executable"
command -v parallel >/dev/null 2>&1 || fail "GNU parallel is not installed (make test installs it)"

DIR=$(mktemp -d "${TMPDIR:-/tmp}/bw_ensemble_XXXXXX") || fail "no temporary folder"
trap 'rm -rf "$DIR"' EXIT
RUNS=24
OUTPUTS=(summary.csv stats.csv bp.png bp.asc structures.csv)
# merge_into FOLDER PART...: every output of the parts into FOLDER.
merge_into() {
    local out=$1; shift
    "$SIM" merge "$@" --summary "$out/summary.csv" --stats "$out/stats.csv" --burn-map "$out/bp.png" \
        --burn-grid "$out/bp.asc" --structures "$out/structures.csv" --quiet || fail "merge into $out"
}

# GNU parallel, each slice a process of its own.
mkdir -p "$DIR/local" && cp -r "$ROOT/examples" "$ROOT/fmap.dat" "$DIR/local/" && cd "$DIR/local" || fail "set-up"
mkdir -p parts out one
seq 1 8 | parallel "$SIM" examples/burn-probability.scn --runs $RUNS --shard {}/8 --part parts/part-{}.part --jobs 1 --quiet \
    || fail "the slices under GNU parallel"
[ "$(ls parts | wc -l)" = 8 ] || fail "not eight parts: $(ls parts)"
merge_into out parts/part-*.part
"$SIM" examples/burn-probability.scn --runs $RUNS --summary one/summary.csv --stats one/stats.csv --burn-map one/bp.png \
    --burn-grid one/bp.asc --structures one/structures.csv --quiet || fail "the run on one machine"
for f in "${OUTPUTS[@]}"; do cmp -s "out/$f" "one/$f" || fail "the merged $f differs from the one-machine $f"; done
[ "$(wc -l < one/summary.csv)" = $((RUNS + 4)) ] || fail "the summary has not $RUNS runs"

# The Slurm array script, as its tasks 1..3 would run it.
mkdir -p "$DIR/slurm" && cp -r "$ROOT/examples" "$ROOT/fmap.dat" "$DIR/slurm/" && cd "$DIR/slurm" || fail "set-up"
mkdir -p parts out
for k in 1 2 3; do
    SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_ID=$k SLURM_CPUS_PER_TASK=2 RUNS=$RUNS BURNWATCH_SIM=$SIM \
        bash examples/burn-probability.sbatch || fail "array task $k"
done
merge_into out parts/part-*.part
for f in "${OUTPUTS[@]}"; do cmp -s "out/$f" "$DIR/local/one/$f" || fail "the Slurm $f differs from the one-machine $f"; done
# Outside an array job the script says what it needs.
msg=$(BURNWATCH_SIM=$SIM bash examples/burn-probability.sbatch 2>&1) && fail "the script ran outside an array job"
[[ $msg == *"run this as an array job: sbatch --array=1-M"* ]] || fail "outside an array job: $msg"
echo "ensemble_commands: GNU parallel, the Slurm script and one machine agree"
