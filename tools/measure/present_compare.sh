#!/usr/bin/env bash
# Shows the same screens through both presentation paths (the accelerated
# renderer, forced with BURNWATCH_PRESENT=gpu, and our own scaler on the
# window surface, BURNWATCH_PRESENT=software) at several window sizes and
# fullscreen, under a private Xvfb, and reports how many screen pixels differ
# and by how much at most.
# Usage: tools/measure/present_compare.sh [PATH_TO_BURNWATCH] [OUT_DIR]
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN=$(readlink -f "${1:-$ROOT/build/burnwatch}")
OUT=${2:-}
. "$ROOT/tests/e2e/lib.sh"
e2e_start 1920x1080x24
[ -n "$OUT" ] || OUT="$E2E_DIR/shots"
mkdir -p "$OUT" && OUT=$(cd "$OUT" && pwd)
e2e_run_dir map

shoot() {  # path size screen -> OUT/screen-path-size.png
    local path=$1 size=$2 screen=$3
    BURNWATCH_PRESENT=$path e2e_launch "$BIN" 2>/dev/null
    local pid=$E2E_LAST_PID
    e2e_wait_window
    sleep 0.5
    if [ "$size" = full ]; then
        xdotool key F11
    else
        xdotool windowsize "$E2E_WINDOW" ${size/x/ }
    fi
    sleep 0.8
    if [ "$screen" = main ]; then
        xdotool key space
        sleep 0.8
    fi
    xdotool mousemove 5 5
    sleep 0.5
    import -window root "$OUT/$screen-$path-$size.png"
    kill -TERM "$pid"
    e2e_wait_exit "$pid"
}

for screen in title main; do
    for size in 640x480 800x600 1024x768 1280x960 1001x777 full; do
        shoot gpu "$size" "$screen"
        shoot software "$size" "$screen"
        a="$OUT/$screen-gpu-$size.png" b="$OUT/$screen-software-$size.png"
        differ=$(compare -metric AE "$a" "$b" null: 2>&1)
        peak=$(compare -metric PAE "$a" "$b" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
        printf '%-6s %-9s differing pixels %-8s largest channel difference %s\n' "$screen" "$size" "$differ" "$peak"
    done
done
