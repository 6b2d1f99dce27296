#!/bin/bash
# A burn-probability ensemble as a Slurm array job: array task K of M runs
# the K-th slice of the run list and writes it to parts/part-K.part; a second
# job merges the parts once every task has ended well. From the folder that
# holds examples/ and fmap.dat:
#
#   mkdir -p parts out
#   job=$(sbatch --parsable --array=1-8 examples/burn-probability.sbatch)
#   sbatch --dependency=afterok:$job --wrap "burnwatch-sim merge parts/part-*.part \
#       --summary out/summary.csv --stats out/stats.csv --burn-map out/bp.png \
#       --burn-grid out/bp.asc --structures out/structures.csv"
#
# The array must be numbered 1-M. SCENARIO, RUNS and BURNWATCH_SIM (the
# program, e.g. ./build/burnwatch-sim) may be set in the environment
# (sbatch --export=ALL,RUNS=5000 ...).
#SBATCH --job-name=burnwatch-bp
#SBATCH --cpus-per-task=4
#SBATCH --time=00:30:00
#SBATCH --output=parts/slurm-%A_%a.out
set -euo pipefail
scenario=${SCENARIO:-examples/burn-probability.scn}
runs=${RUNS:-1000}
sim=${BURNWATCH_SIM:-burnwatch-sim}
slices=${SLURM_ARRAY_TASK_COUNT:?run this as an array job: sbatch --array=1-M}
slice=${SLURM_ARRAY_TASK_ID:?run this as an array job: sbatch --array=1-M}
exec "$sim" "$scenario" --runs "$runs" --shard "$slice/$slices" --part "parts/part-$slice.part" \
    --jobs "${SLURM_CPUS_PER_TASK:-1}" --quiet
