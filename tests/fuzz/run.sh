#!/bin/bash
# Runs the fuzz targets, in one of two ways:
#
#   run.sh check SANITIZED_DIR SEED RUNS SECONDS
#     What `make test` runs, the same verdict on the same tree: each target
#     of the sanitized build replays its committed inputs (SANITIZED_DIR/seeds,
#     made by seeds.sh from tests/fuzz/seeds, the examples, the shipped map
#     and tests/fuzz/found), each once, then fuzzes from them with the fixed
#     seed SEED for RUNS inputs ("default": each target's own count below,
#     some 10 to 40 seconds each), SECONDS at the most on a loaded machine.
#     What that run adds to the corpus is thrown away afterwards. The run
#     goes the same way every time: the corpus is not reloaded while it runs,
#     and the address space is not randomised (where setarch may), since the
#     fuzzer's mutations take values the target compared, addresses among them.
#
#   run.sh open SANITIZED_DIR PLAIN_DIR SECONDS SPEED_SECONDS
#     Open-ended fuzzing (`make fuzz`): the sanitized build for SECONDS each,
#     from a working corpus (SANITIZED_DIR/corpus) that grows from run to run,
#     then the build without sanitizers for SPEED_SECONDS each, to state how
#     fast each target runs.
#
# Either way one line per run (executions and libFuzzer's coverage line), and
# any finding fails: the input it failed on is kept in
# SANITIZED_DIR/findings/<target>/, to be added to tests/fuzz/found/<target>/
# once the fault is mended.
set -uo pipefail
fuzzers=(map_fuzz scenario_fuzz cell_image_fuzz demo_fuzz)
declare -A max_len=([map_fuzz]=40960 [scenario_fuzz]=4096 [cell_image_fuzz]=65536 [demo_fuzz]=65536)
# The fixed-seed run's length for each target, by its speed (a map input reads
# a whole map file, a scenario a few lines).
declare -A check_runs=([map_fuzz]=3000 [scenario_fuzz]=100000 [cell_image_fuzz]=40000 [demo_fuzz]=40000)
mode=${1:-}
status=0
same_addresses=()
setarch "$(uname -m)" -R true 2>/dev/null && same_addresses=(setarch "$(uname -m)" -R)

# fuzz DIR LABEL FUZZER LOG ARGS...: one libFuzzer run and its line.
fuzz() {
    local dir=$1 label=$2 fuzzer=$3 log=$4
    shift 4
    local findings=$sanitized/findings/$fuzzer
    mkdir -p "$findings"
    # A hang of 10 s is a finding.
    (cd "$dir" && "${run_as[@]}" "./$fuzzer" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$fuzzer]}" \
        -artifact_prefix="$findings/" -print_final_stats=1 "$@") >"$log" 2>&1
    local rc=$?
    local done_line execs
    done_line=$(grep -a 'DONE' "$log" | tail -1 | sed 's/^#[0-9]*[[:space:]]*DONE[[:space:]]*//')
    # Inputs given one by one are run once each, without a coverage line.
    grep -aq '^Running: ' "$log" && done_line="each once"
    execs=$(grep -a 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    printf '%-16s %-22s %8s executions, %s\n' "$fuzzer" "$label" "${execs:-?}" "${done_line:-no DONE line}"
    if [ $rc -ne 0 ]; then
        echo "FUZZ FINDING: $fuzzer ($label) failed (exit $rc); the end of $log:"
        tail -40 "$log"
        echo "The input is in $findings/; once the fault is mended, add it to tests/fuzz/found/$fuzzer/."
        status=1
    fi
}

run_as=()
case "$mode" in
check)
    [ $# -eq 5 ] || { echo "usage: run.sh check SANITIZED_DIR SEED RUNS SECONDS" >&2; exit 2; }
    sanitized=$(cd "$2" && pwd) seed=$3 runs=$4 seconds=$5
    rm -rf "$sanitized/findings"   # only this run's findings
    for f in "${fuzzers[@]}"; do
        seeds=$sanitized/seeds/$f
        mapfile -t inputs < <(find "$seeds" -type f | LC_ALL=C sort)
        if [ ${#inputs[@]} -eq 0 ]; then
            echo "$f: no committed inputs in $seeds" >&2
            status=1
            continue
        fi
        # Each committed input once, then the fixed-seed run from them into a
        # scratch corpus of its own.
        fuzz "$sanitized" "replay ${#inputs[@]} inputs" "$f" "$sanitized/$f.replay.log" -runs=1 "${inputs[@]}"
        scratch=$(mktemp -d "$sanitized/scratch-$f.XXXXXX")
        n=$runs
        [ "$n" = default ] && n=${check_runs[$f]}
        run_as=("${same_addresses[@]}")
        fuzz "$sanitized" "seed $seed, $n runs" "$f" "$sanitized/$f.log" -seed="$seed" -runs="$n" -reload=0 \
            -max_total_time="$seconds" "$scratch" "$seeds"
        run_as=()
        rm -rf "$scratch"
    done
    ;;
open)
    [ $# -eq 5 ] || { echo "usage: run.sh open SANITIZED_DIR PLAIN_DIR SECONDS SPEED_SECONDS" >&2; exit 2; }
    sanitized=$(cd "$2" && pwd) plain=$(cd "$3" && pwd) seconds=$4 speed_seconds=$5
    for f in "${fuzzers[@]}"; do
        mkdir -p "$sanitized/corpus/$f"
        fuzz "$sanitized" "ASan+UBSan, $seconds s" "$f" "$sanitized/$f.log" -max_total_time="$seconds" \
            "corpus/$f" "$sanitized/seeds/$f"
    done
    for f in "${fuzzers[@]}"; do
        mkdir -p "$plain/corpus/$f"
        fuzz "$plain" "no sanitizer, $speed_seconds s" "$f" "$plain/$f.log" -max_total_time="$speed_seconds" \
            "corpus/$f" "$sanitized/seeds/$f" "$sanitized/corpus/$f"
    done
    ;;
*)
    echo "usage: run.sh check SANITIZED_DIR SEED RUNS SECONDS | run.sh open SANITIZED_DIR PLAIN_DIR SECONDS SPEED_SECONDS" >&2
    exit 2
    ;;
esac
exit $status
