#!/usr/bin/env bash
# What the real window costs, measured under a private Xvfb: start-up time to
# the title screen, resident memory and threads, and for each of the idle
# screens (title, main screen before GO, STOPped) and a busy game (five fires,
# a crew driving, an air run) the process CPU time of all threads (from
# /proc), passes and presents per second (from the game's own counters,
# BURNWATCH_STATS=1, printed once a second on stderr).
# Usage: tools/measure/window_cpu.sh [PATH_TO_BURNWATCH] [SECONDS]
#   SECONDS: the length of each idle measurement (default 20; the busy game
#   is measured for three times as long). BURNWATCH_PRESENT is passed on.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN=$(readlink -f "${1:-$ROOT/build/burnwatch}")
SECS=${2:-20}
HZ=$(getconf CLK_TCK)
. "$ROOT/tests/e2e/lib.sh"
e2e_start
e2e_run_dir map

ERR="$E2E_DIR/stats.err"
stat_lines() { grep -c 'passes .* presents' "$ERR" 2>/dev/null || echo 0; }
# The mean of the once-a-second counters printed after line $1.
stat_means() {
    tail -n +"$(( $1 + 1 ))" "$ERR" | awk '/passes .* presents/ { p += $4; f += $6; u += $8; w += $10; n++ }
        END { if (!n) { printf "no counters"; exit }
              printf "%.0f passes/s", p / n
              if (w > 0) printf " (%.0f a second of the time not held by the game'"'"'s waits, %.0f ms/s)", p / (n - w / 1000), w / n
              printf ", %.1f presents/s, %.1f event fetches/s", f / n, u / n }'
}
# measure NAME SECONDS: CPU of all threads over SECONDS, and the counters.
measure() {
    local name=$1 secs=$2 pid=$PID
    local line0 t0 t1
    line0=$(stat_lines)
    t0=$(e2e_cpu_ticks "$pid")
    sleep "$secs"
    t1=$(e2e_cpu_ticks "$pid")
    local rss threads
    rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
    threads=$(awk '/Threads/ { print $2 }' "/proc/$pid/status")
    awk -v n="$name" -v d="$(( t1 - t0 ))" -v s="$secs" -v hz="$HZ" -v r="$rss" -v th="$threads" -v c="$(stat_means "$line0")" \
        'BEGIN { printf "%-22s CPU %5.2f%% of a core over %ss; %s; RSS %.1f MB, %d threads\n", n, 100 * d / hz / s, s, c, r / 1024, th }'
}

# Start-up: from the launch to the first frame shown, five times.
starts=()
for i in 1 2 3 4 5; do
    : >"$ERR"
    t0=$(date +%s.%N)
    BURNWATCH_STATS=1 e2e_launch "$BIN" 2>>"$ERR"
    PID=$E2E_LAST_PID
    e2e_poll 30 grep -q 'first frame shown' "$ERR" || e2e_fail "no first frame reported (is BURNWATCH_STATS supported?)"
    t1=$(sed -n 's/.*first frame shown at \([0-9.]*\).*/\1/p' "$ERR" | head -n 1)
    starts+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
    if [ "$i" -lt 5 ]; then
        kill -TERM "$PID"
        e2e_wait_exit "$PID"
    fi
done
echo "start-up to the first frame: ${starts[*]} ms ($(grep -m1 'presenting' "$ERR" | sed 's/.*presenting/presenting/'))"

# The fifth game goes on: title, main screen, a busy game, stopped.
e2e_wait_window
wait_for "title screen shown" title_shown >/dev/null 2>&1
sleep 2
measure "title screen" "$SECS"
p=$(e2e_surface_to_screen 320 280)
xdotool mousemove ${p% *} ${p#* } key space
wait_for "main screen with START" start_screen >/dev/null 2>&1
sleep 2
measure "main screen before GO" "$SECS"

e2e_click_surface 40 199
wait_for "start panel" start_panel >/dev/null 2>&1
for n in 1 2 3 4 5; do
    e2e_click_surface 40 315
    sleep 0.3
done
wait_for "RANDOM offered" random_offered >/dev/null 2>&1
e2e_click_surface 40 291
wait_for "five fires placed, GO offered" go_offered >/dev/null 2>&1
go_running >/dev/null 2>&1
# Crew 1 to a sector, AIR 1 on a run (where the targets are valid).
e2e_click_surface 40 24; sleep 0.3
e2e_click_surface 40 295; sleep 0.3
e2e_click_surface 330 200; sleep 0.3
e2e_click_surface 40 112; sleep 0.3
e2e_click_surface 40 231; sleep 0.3
e2e_click_surface 250 150; sleep 0.3
e2e_click_surface 420 260; sleep 0.3
p=$(e2e_surface_to_screen 40 300)
xdotool mousemove ${p% *} ${p#* }
sleep 1
measure "busy: five fires" "$(( SECS * 3 ))"
# Every frame changed: the pointer kept moving over the map.
p=$(e2e_surface_to_screen 200 100)
moves=()
for i in $(seq 1 200); do moves+=(mousemove $(( ${p% *} + i % 100 )) $(( ${p#* } + i % 50 )) sleep 0.008); done
( while :; do xdotool "${moves[@]}"; done ) &
MOVER=$!
sleep 1
measure "busy, pointer moving" "$SECS"
kill "$MOVER" 2>/dev/null; wait "$MOVER" 2>/dev/null
e2e_click_surface 40 199
if e2e_poll 30 stop_panel; then
    sleep 4
    measure "stopped" "$SECS"
else
    echo "stopped                not measured: STOP was not reached (an order's prompt still held the pointer)"
fi
grep -m1 'audio:' "$ERR" | sed 's/^burnwatch stats: /audio: /'
kill -TERM "$PID"
e2e_wait_exit "$PID"
