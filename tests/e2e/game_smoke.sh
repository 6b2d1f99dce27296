#!/usr/bin/env bash
# The real program in a window under a private Xvfb, on the shipped map: the
# title is dismissed, START opens the start panel, three fires are placed at
# random, GO shows the wind panel, and the fire spreads over the map.
# Usage: game_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
BIN=$(readlink -f "${1:?usage: game_smoke.sh PATH_TO_BURNWATCH}")
[ -x "$BIN" ] || { echo "e2e: FAIL: $BIN is not an executable" >&2; exit 1; }
HERE=$(cd "$(dirname "$0")" && pwd)
MAP="$HERE/../../fmap.dat"
[ -f "$MAP" ] || { echo "e2e: FAIL: no fmap.dat beside the sources" >&2; exit 1; }
. "$HERE/lib.sh"

e2e_start
RUN="$E2E_DIR/run"
mkdir -p "$RUN"
cp "$MAP" "$RUN/fmap.dat"
cd "$RUN" || exit 1

# shows SHOT X Y RRGGBB...: the surface pixel (X, Y) of a fresh screenshot is
# near one of the colours.
shows() {
    local shot=$1 x=$2 y=$3 c got
    shift 3
    e2e_screenshot "$shot" || return 1
    got=$(e2e_surface_pixel "$shot" "$x" "$y")
    for c in "$@"; do e2e_colour_near "$got" "$c" && return 0; done
    return 1
}
main_screen() { shows "$1" 62 195 FF5555 && shows "$1" 40 250 0000AA; }   # START face, blue panel area
start_panel() { shows "$1" 84 316 FF55FF && shows "$1" 20 230 AA0000; }   # "# FIRES=" box, red panel
random_offered() { shows "$1" 84 288 55FFFF; }                           # the RANDOM box
go_offered() { shows "$1" 84 276 55FF55; }                               # the GO box
wind_panel() { shows "$1" 80 230 00AAAA && shows "$1" 62 195 AA0000; }   # direction panel, running STOP

# Fire-coloured pixels (burning LIGHTRED and YELLOW, burnt LIGHTGRAY and
# DARKGRAY) of the map beside the command panel in a screenshot.
fire_pixels() {
    local shot=$1 a b x1 y1 x2 y2
    a=$(e2e_surface_to_screen 90 14); b=$(e2e_surface_to_screen 639 326)
    x1=${a% *}; y1=${a#* }; x2=${b% *}; y2=${b#* }
    convert "$shot" -crop "$((x2 - x1))x$((y2 - y1))+$x1+$y1" +repage -fuzz 12% \
        -fill white -opaque "#FF5555" -opaque "#FFFF55" -opaque "#AAAAAA" -opaque "#555555" \
        -fill black +opaque white -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null
}
FIRST=""
fire_grew() {
    local n
    e2e_screenshot "$1" || return 1
    n=$(fire_pixels "$1") || return 1
    [ -n "$n" ] || return 1
    if [ -z "$FIRST" ]; then FIRST=$n; return 1; fi
    [ "$n" -gt $((FIRST + 200)) ] && { e2e_log "fire pixels: $FIRST, then $n"; return 0; }
    return 1
}

e2e_launch "$BIN" 2>"$E2E_DIR/run.err"
PID=$E2E_LAST_PID
e2e_wait_window
e2e_poll "$E2E_TIMEOUT" shows "$E2E_DIR/title.png" 83 134 FFFF55 || e2e_fail "the title screen did not show"
e2e_click_surface 320 280
e2e_poll "$E2E_TIMEOUT" main_screen "$E2E_DIR/main.png" || e2e_fail "no main screen after the title (see $E2E_DIR/main.png)"
e2e_log "main screen shown"

e2e_click_surface 40 200
e2e_poll "$E2E_TIMEOUT" start_panel "$E2E_DIR/start_panel.png" || e2e_fail "START did not open the start panel"
e2e_log "start panel shown"
for i in 1 2 3; do
    e2e_click_surface 40 315
    e2e_poll "$E2E_TIMEOUT" random_offered "$E2E_DIR/fires$i.png" || e2e_fail "# FIRES= click $i: no RANDOM box"
done
e2e_click_surface 40 290
# Three starts a second apart, then the GO form.
e2e_poll "$E2E_TIMEOUT" go_offered "$E2E_DIR/go.png" || e2e_fail "RANDOM did not lead to GO (see $E2E_DIR/go.png)"
e2e_log "three fires placed, GO offered"
e2e_hold_click_surface 40 280 0.4   # held over a blink of the markers
e2e_poll "$E2E_TIMEOUT" wind_panel "$E2E_DIR/wind.png" || e2e_fail "GO did not show the wind panel (see $E2E_DIR/wind.png)"
e2e_log "wind panel shown"
e2e_poll 120 fire_grew "$E2E_DIR/fire.png" || e2e_fail "the fire did not spread (first count $FIRST)"
e2e_alive "$PID" || e2e_fail "the program ended during the game"

kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "SIGTERM during the game: exit code $rc, expected 0"
e2e_log "PASS"
