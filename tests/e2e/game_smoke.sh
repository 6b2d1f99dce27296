#!/usr/bin/env bash
# The real program in a window under a private Xvfb, on the shipped map: the
# title is dismissed, START opens the start panel, three fires are placed at
# random, GO shows the wind panel, and the fire spreads over the map.
# Usage: game_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir map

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
wait_for "title screen shown" title_shown
e2e_click_surface 320 280
wait_for "main screen shown after a click on the title" start_screen

e2e_click_surface 40 200
wait_for "START opened the start panel" start_panel
for i in 1 2 3; do
    e2e_click_surface 40 315
    wait_for "# FIRES= click $i: RANDOM offered" random_offered
done
e2e_click_surface 40 290
# Three starts a second apart, then the GO form.
wait_for "three fires placed, GO offered" go_offered
e2e_click_surface 40 280   # while the markers blink
wait_for "GO showed the wind panel" wind_panel
e2e_poll 120 fire_grew "$E2E_DIR/fire.png" || e2e_fail "the fire did not spread (first count $FIRST)"
e2e_alive "$PID" || e2e_fail "the program ended during the game"

kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "SIGTERM during the game: exit code $rc, expected 0"
e2e_log "PASS"
