#!/bin/bash
# The ensembles guide's speed table, a markdown table, from the
# BM_EnsembleScaling figures of docs/figures/bench.json (1, 2, 4, 8 and all
# threads; the last is the benchmark's argument 0).
set -euo pipefail
b=$(dirname "$0")/bench.sh
echo "| threads | runs | runs per second | efficiency | reference's efficiency | runner / reference | processor ms per run |"
echo "|---|---|---|---|---|---|---|"
for t in 1 2 4 8 0; do
    n=BM_EnsembleScaling/$t
    echo "| $("$b" "$n" threads %.0f) | $("$b" "$n" runs %.0f) | $("$b" "$n" runs_per_s %.1f) | $("$b" "$n" efficiency %.3g)" \
         "| $("$b" "$n" ref_efficiency %.3g) | $("$b" "$n" eff_vs_ref %.3g) | $("$b" "$n" cpu_ms_per_run %.1f) |"
done
