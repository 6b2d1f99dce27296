#!/bin/bash
# A burn-probability ensemble as a Slurm array job (docs/ensembles.md): array
# task K of M runs the K-th slice of the run list into parts/JOB/part-K.part;
# the same script with the argument "merge", as a job that waits for the
# array, merges the parts into out/JOB/. From the folder that holds
# examples/ and fmap.dat (a source checkout, or a copy of the installed
# examples folder with its map):
#
#   mkdir -p logs
#   job=$(sbatch --parsable --array=1-8 examples/burn-probability.sbatch)
#   sbatch --dependency=afterany:$job --export=ALL,ENSEMBLE=$job,SLICES=8 examples/burn-probability.sbatch merge
#
# The environment (sbatch --export=ALL,RUNS=5000,...):
#   BURNWATCH_SIM  the runner; else ./build/burnwatch-sim when it exists, else burnwatch-sim on PATH
#   SCENARIO       the scenario (examples/burn-probability.scn)
#   RUNS           runs of each combination (1000)
#   SLICES         M, the slices (the array's task count)
#   ENSEMBLE       the name of the parts folder and the outputs' folder (the array job's id)
#SBATCH --job-name=burnwatch-bp
#SBATCH --cpus-per-task=4
#SBATCH --mem-per-cpu=100M
#SBATCH --time=00:10:00
#SBATCH --output=logs/slurm-%A_%a.out
set -euo pipefail
me=burn-probability.sbatch
scenario=${SCENARIO:-examples/burn-probability.scn}
runs=${RUNS:-1000}
if [ -n "${BURNWATCH_SIM:-}" ]; then
    sim=$BURNWATCH_SIM
elif [ -x ./build/burnwatch-sim ]; then
    sim=./build/burnwatch-sim
else
    sim=burnwatch-sim
fi
command -v "$sim" >/dev/null || { echo "$me: cannot find the runner $sim: set BURNWATCH_SIM" >&2; exit 1; }

if [ "${1:-}" = merge ]; then
    ensemble=${ENSEMBLE:?"$me merge: give ENSEMBLE, the array job's id (sbatch --export=ALL,ENSEMBLE=JOB,SLICES=M)"}
    slices=${SLICES:?"$me merge: give SLICES, the array's task count M (sbatch --export=ALL,ENSEMBLE=JOB,SLICES=M)"}
    mkdir -p "out/$ensemble"
    exec "$sim" merge "parts/$ensemble" --expect-runs "$runs" --expect-slices "$slices" \
        --summary "out/$ensemble/summary.csv" --stats "out/$ensemble/stats.csv" --burn-map "out/$ensemble/bp.png" \
        --burn-grid "out/$ensemble/bp.asc" --structures "out/$ensemble/structures.csv"
fi
[ $# -eq 0 ] || { echo "$me: unknown argument $1 (none for an array task, merge for the merge job)" >&2; exit 2; }

task=${SLURM_ARRAY_TASK_ID:?"$me: run this as an array job: sbatch --array=1-M"}
if [ -z "${SLICES:-}" ] && [ "${SLURM_ARRAY_TASK_STEP:-1}" != 1 ]; then
    echo "$me: the array steps by $SLURM_ARRAY_TASK_STEP: number it 1-M (sbatch --array=1-M), or give SLICES=M" >&2
    exit 1
fi
slices=${SLICES:-${SLURM_ARRAY_TASK_COUNT:?"$me: run this as an array job: sbatch --array=1-M"}}
# A 0-based array (--array=0-7) numbers its slices from 0.
[ "${SLURM_ARRAY_TASK_MIN:-1}" = 0 ] && [ -z "${SLICES:-}" ] && task=$((task + 1))
if ! [[ $task =~ ^[0-9]+$ && $slices =~ ^[0-9]+$ ]] || [ "$task" -lt 1 ] || [ "$task" -gt "$slices" ]; then
    echo "$me: array task $task is not a slice 1..$slices: number the array 1-M (sbatch --array=1-M), or give SLICES=M" >&2
    exit 1
fi
ensemble=${ENSEMBLE:-${SLURM_ARRAY_JOB_ID:?"$me: run this as an array job: sbatch --array=1-M"}}
mkdir -p "parts/$ensemble"
exec "$sim" "$scenario" --runs "$runs" --shard "$task/$slices" --part "parts/$ensemble/part-$task.part" \
    --jobs "${SLURM_CPUS_PER_TASK:-1}"
