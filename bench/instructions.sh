#!/bin/bash
# Instruction counts of the floor's fixed workloads under callgrind (stable on
# a shared machine, where timings move): each workload's measured part only,
# per unit (a step, or a whole run), into a JSON object name -> count.
#   bench/instructions.sh BUILD_DIR OUT.json
set -euo pipefail
build=${1:-build}
out=${2:-docs/figures/instructions.json}
command -v valgrind >/dev/null || { echo "instructions.sh: valgrind is not installed" >&2; exit 1; }
count=$build/burnwatch_floor_count
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# name workload units
workloads=(
    "rule_only_step rule_step 1000000"
    "fire_tick fire_tick 1000000"
    "nine_reads nine_reads 1000000"
    "rule_only_run rule_run 10"
    "fire_tick_run tick_run 10"
    "runner_run runner_run 10"
    "runner_run_burn_map runner_run_burn_map 10"
)
lines=()
for entry in "${workloads[@]}"; do
    read -r name workload units <<<"$entry"
    valgrind --tool=callgrind --callgrind-out-file="$tmp/$name.out" --toggle-collect='*floorMeasured*' \
        "$count" "$workload" "$units" >/dev/null 2>"$tmp/$name.log"
    total=$(sed -n 's/^summary: //p' "$tmp/$name.out")
    [ -n "$total" ] || { echo "instructions.sh: no count for $name" >&2; cat "$tmp/$name.log" >&2; exit 1; }
    lines+=("  \"$name\": $((total / units))")
    echo "$name: $((total / units)) instructions per unit" >&2
done
{
    echo "{"
    for i in "${!lines[@]}"; do
        if [ "$i" -lt $((${#lines[@]} - 1)) ]; then echo "${lines[$i]},"; else echo "${lines[$i]}"; fi
    done
    echo "}"
} >"$tmp/out.json"
mkdir -p "$(dirname "$out")"
mv "$tmp/out.json" "$out"
