#!/usr/bin/env bash
# The real program under a private Xvfb when the machine lets it down:
# 1. no audio device (an audio driver that does not exist): the game starts,
#    places a fire at random with its pauses and cues, and SIGTERM ends it
#    with exit code 0 and nothing on stderr;
# 2. fmap.dat deleted during a game: NEW + YES ends the program with
#    "Program terminated - Map file missing" and exit code 1;
# 3. the X server killed while the fire runs: the program ends by itself with
#    one line on stderr and exit code 1.
# Usage: faults_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
BIN=$(readlink -f "${1:?usage: faults_smoke.sh PATH_TO_BURNWATCH}")
[ -x "$BIN" ] || { echo "e2e: FAIL: $BIN is not an executable" >&2; exit 1; }
HERE=$(cd "$(dirname "$0")" && pwd)
MAP="$HERE/../../fmap.dat"
. "$HERE/lib.sh"

[ -f "$MAP" ] || e2e_fail "no fmap.dat at the repository root"
e2e_start
RUN="$E2E_DIR/run"
mkdir -p "$RUN"
cd "$RUN" || exit 1

SHOT="$E2E_DIR/shot.png"
# EGA colours as shown.
BLUE=0000AA; RED=AA0000; LIGHTRED=FF5555; LIGHTGREEN=55FF55; LIGHTMAGENTA=FF55FF; YELLOW=FFFF55

# pixels_are X Y RRGGBB [X Y RRGGBB ...]: a fresh screenshot shows each.
# The window is looked up afresh each time: the first one found may be
# replaced by the window the renderer is made on.
pixels_are() {
    e2e_find_window || return 1
    e2e_screenshot "$SHOT" || return 1
    while [ $# -ge 3 ]; do
        e2e_colour_near "$(e2e_surface_pixel "$SHOT" "$1" "$2")" "$3" || return 1
        shift 3
    done
}
wait_for() {
    local what=$1; shift
    e2e_poll "$E2E_TIMEOUT" "$@" || { cp "$SHOT" "$E2E_DIR/failed.png" 2>/dev/null; E2E_KEEP=1; e2e_fail "$what (see $E2E_DIR/failed.png)"; }
    e2e_log "$what"
}

no_window() { ! e2e_find_window; }
# Before the next run: the last run's window has gone from the server.
window_gone() { e2e_poll "$E2E_TIMEOUT" no_window || e2e_fail "the last run's window stayed"; }

title_shown() { pixels_are 83 134 $YELLOW 5 345 000000; }
start_screen() { pixels_are 16 194 $LIGHTRED 40 300 $BLUE 80 220 $BLUE; }
start_panel() { pixels_are 84 316 $LIGHTMAGENTA 84 250 $RED; }
random_offered() { pixels_are 84 292 "55FFFF"; }
go_offered() { pixels_are 84 280 $LIGHTGREEN; }
running_look() { pixels_are 16 194 $RED || stop_panel; }
stop_panel() { pixels_are 16 194 $LIGHTRED 84 300 $YELLOW 84 230 "00AA00"; }
new_asked() { pixels_are 84 228 $LIGHTGREEN 37 318 $LIGHTGREEN 77 318 $LIGHTRED; }

# The title dismissed by a key, then START, one fire at random: GO offered.
to_go_offered() {
    e2e_wait_window
    wait_for "title screen shown" title_shown
    local p; p=$(e2e_surface_to_screen 320 280)
    xdotool mousemove ${p% *} ${p#* }
    xdotool key space
    wait_for "main screen with START" start_screen
    e2e_click_surface 40 199
    wait_for "start panel" start_panel
    e2e_click_surface 40 315
    wait_for "RANDOM offered" random_offered
    e2e_click_surface 40 291
    wait_for "one fire placed, GO offered" go_offered
}
go_running() {
    e2e_click_surface 40 279
    wait_for "running: the STOP button" running_look
}

# 1. No audio device.
cp "$MAP" "$RUN/fmap.dat"
SDL_AUDIODRIVER=none-such e2e_launch "$BIN" 2>"$E2E_DIR/audio.err"
PID=$E2E_LAST_PID
to_go_offered
go_running
e2e_alive "$PID" || e2e_fail "without audio the program ended by itself"
kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "without audio, SIGTERM: exit code $rc, expected 0"
[ -s "$E2E_DIR/audio.err" ] && e2e_fail "without audio, stderr was not empty: $(cat "$E2E_DIR/audio.err")"
e2e_log "no audio device: the game ran silently, SIGTERM ended it with exit 0"

# 2. fmap.dat deleted before NEW + YES.
window_gone
cp "$MAP" "$RUN/fmap.dat"
e2e_launch "$BIN" 2>"$E2E_DIR/map.err"
PID=$E2E_LAST_PID
to_go_offered
go_running
e2e_click_surface 40 199
wait_for "stop panel" stop_panel
e2e_click_surface 40 228
wait_for "NEW asks YES or NO" new_asked
rm -f "$RUN/fmap.dat"
e2e_click_surface 20 317
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 1 ] || e2e_fail "map deleted, NEW + YES: exit code $rc, expected 1 ($(cat "$E2E_DIR/map.err"))"
[ "$(cat "$E2E_DIR/map.err")" = "Program terminated - Map file missing" ] ||
    e2e_fail "map deleted, NEW + YES: stderr was '$(cat "$E2E_DIR/map.err")'"
e2e_log "map deleted: NEW + YES ended with the message and exit 1"

# 3. The X server goes away while the fire runs.
window_gone
cp "$MAP" "$RUN/fmap.dat"
e2e_launch "$BIN" 2>"$E2E_DIR/xlost.err"
PID=$E2E_LAST_PID
to_go_offered
go_running
kill -KILL "$E2E_XVFB_PID"
wait "$E2E_XVFB_PID" 2>/dev/null
E2E_XVFB_PID=""   # gone already: nothing for the cleanup to stop
e2e_wait_exit "$PID" 60; rc=$E2E_RC
[ "$rc" -eq 1 ] || e2e_fail "X server lost: exit code $rc, expected 1 ($(cat "$E2E_DIR/xlost.err"))"
lines=$(wc -l <"$E2E_DIR/xlost.err")
[ "$lines" -eq 1 ] || e2e_fail "X server lost: $lines lines on stderr, expected 1: $(cat "$E2E_DIR/xlost.err")"
e2e_log "X server lost: one line ($(cat "$E2E_DIR/xlost.err")), exit 1"
e2e_log "PASS"
