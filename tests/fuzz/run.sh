#!/bin/bash
# Runs every fuzz target: the sanitized build for SECONDS each (any finding
# fails), then the build without sanitizers for SPEED_SECONDS each, to state
# how fast each target runs. Prints one line per run: executions per second
# and libFuzzer's coverage line.
#   run.sh SANITIZED_DIR PLAIN_DIR SECONDS SPEED_SECONDS
set -uo pipefail
sanitized=$(cd "$1" && pwd) plain=$(cd "$2" && pwd) seconds=$3 speed_seconds=$4
declare -A max_len=([map_fuzz]=40960 [scenario_fuzz]=4096 [cell_image_fuzz]=65536 [demo_fuzz]=65536)
status=0
run() {  # dir label seconds fuzzer
    local dir=$1 label=$2 time=$3 fuzzer=$4
    local corpus=$dir/corpus/$fuzzer log=$dir/$fuzzer.log
    mkdir -p "$corpus"
    # A hang of 10 s is a finding; the working corpus grows from run to run.
    (cd "$dir" && "./$fuzzer" -max_total_time="$time" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$fuzzer]}" \
        -print_final_stats=1 "corpus/$fuzzer" "$sanitized/seeds/$fuzzer" "$sanitized/corpus/$fuzzer") >"$log" 2>&1
    local rc=$?
    local done_line execs
    done_line=$(grep -a 'DONE' "$log" | tail -1 | sed 's/^#[0-9]*[[:space:]]*DONE[[:space:]]*//')
    execs=$(grep -a 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    printf '%-16s %-16s %3s s: %8s executions, %s\n' "$fuzzer" "$label" "$time" "${execs:-?}" "${done_line:-no DONE line}"
    if [ $rc -ne 0 ]; then
        echo "$fuzzer ($label) failed (exit $rc); the end of $log:"
        tail -40 "$log"
        status=1
    fi
}
for f in map_fuzz scenario_fuzz cell_image_fuzz demo_fuzz; do run "$sanitized" "ASan+UBSan" "$seconds" "$f"; done
for f in map_fuzz scenario_fuzz cell_image_fuzz demo_fuzz; do run "$plain" "no sanitizer" "$speed_seconds" "$f"; done
exit $status
