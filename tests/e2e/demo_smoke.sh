#!/usr/bin/env bash
# A demo recorded in the real window under a private Xvfb, then shown again:
# 1. burnwatch --record: the title, START, one fire at RANDOM, GO held over a
#    blink of the markers, CREW 2 sent to a sector, STOP; the window's last
#    picture is taken, and SIGTERM ends the game (exit 0) with the demo
#    complete up to there (its end mark written on the way out).
# 2. The demo on the headless machine, through the replay the tools use
#    (burnwatch-demo-check, built beside the game): it ends where the
#    recording ended, on the window's last picture; and through the real
#    runner, burnwatch-sim --replay (the map the demo names found in the
#    working folder): it says the demo played to its end, and its --png,
#    with the arrow drawn where the game showed it, is the window's last
#    picture.
# 3. burnwatch --play --speed 4: the window plays the same game to the same
#    last picture, says it played to its end and keeps the picture; Escape
#    ends it with exit code 0, as it does in the middle of a playback.
# 4. The demo with a map that is not its own: one line, exit code 1, and no
#    window tried (no display is needed for the refusal).
# Usage: demo_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
BIN=$(readlink -f "${1:?usage: demo_smoke.sh PATH_TO_BURNWATCH}")
[ -x "$BIN" ] || { echo "e2e: FAIL: $BIN is not an executable" >&2; exit 1; }
CHECK="$(dirname "$BIN")/burnwatch-demo-check"
SIM="$(dirname "$BIN")/burnwatch-sim"
HERE=$(cd "$(dirname "$0")" && pwd)
MAP="$HERE/../../fmap.dat"
. "$HERE/lib.sh"

[ -f "$MAP" ] || e2e_fail "no fmap.dat at the repository root"
[ -x "$CHECK" ] || e2e_fail "no $CHECK (it is built with the tests)"
[ -x "$SIM" ] || e2e_fail "no $SIM (it is built beside the game)"
e2e_start
RUN="$E2E_DIR/run"
mkdir -p "$RUN"
cp "$MAP" "$RUN/fmap.dat"
cd "$RUN" || exit 1
DEMO="$RUN/game.bwd"

# window_picture OUT.ppm: the inside of the game's window as shown now.
window_picture() {
    e2e_find_window && e2e_window_geometry && e2e_screenshot "$E2E_DIR/root.png" || return 1
    convert "$E2E_DIR/root.png" -crop "${E2E_WW}x${E2E_WH}+${E2E_WX}+${E2E_WY}" +repage "$1" 2>/dev/null
}
# still_picture OUT.ppm: the window's picture, once two in a row agree.
still_picture() {
    window_picture "$E2E_DIR/before.ppm" && window_picture "$1" && cmp -s "$E2E_DIR/before.ppm" "$1"
}
# Pixels that differ between two pictures of the same size.
pixels_differing() { compare -metric AE "$1" "$2" null: 2>&1; }
no_window() { ! e2e_find_window; }

# 1. A game recorded in the window.
e2e_launch "$BIN" --record "$DEMO" 2>"$E2E_DIR/record.err"
PID=$E2E_LAST_PID
to_go_offered
go_running
# CREW 2, GO SECTOR, the band from the crew (258-250) to the arrow over
# open ground at 200-300, the sector clicked: the crew drives off.
e2e_click_surface 40 45
wait_for "the crew panel" crew_panel
e2e_click_surface 40 294
pixel_now() { e2e_screenshot "$SHOT" && e2e_surface_pixel "$SHOT" "$1" "$2"; }
GROUND=$(pixel_now 229 275)
band_shown() { local c; c=$(pixel_now 229 275) && [ -n "$c" ] && ! e2e_colour_near "$c" "$GROUND" 8; }
p=$(e2e_surface_to_screen 200 300)
xdotool mousemove ${p% *} ${p#* }
wait_for "the band from crew 2 to the arrow" band_shown
e2e_click_surface 200 300
crew_left_home() { local c; c=$(pixel_now 258 250) && [ -n "$c" ] && ! e2e_colour_near "$c" $CYAN 8; }
wait_for "crew 2 drives off" crew_left_home
e2e_click_surface 40 199
wait_for "stop panel" stop_panel
e2e_poll "$E2E_TIMEOUT" still_picture "$E2E_DIR/recorded.ppm" || e2e_fail "the window's picture did not settle"
cp "$SHOT" "$E2E_DIR/recorded.png" 2>/dev/null
kill -TERM "$PID"
e2e_wait_exit "$PID"
[ "$E2E_RC" -eq 0 ] || e2e_fail "SIGTERM while recording: exit code $E2E_RC ($(cat "$E2E_DIR/record.err"))"
[ -s "$E2E_DIR/record.err" ] && e2e_fail "the recording said: $(cat "$E2E_DIR/record.err")"
e2e_log "recorded $(stat -c %s "$DEMO") bytes, ended by SIGTERM"

# 2. The same demo on the headless machine.
rc=0
"$SIM" --replay "$DEMO" --png "$E2E_DIR/runner.png" --csv "$E2E_DIR/runner.csv" --quiet 2>"$E2E_DIR/runner.err" || rc=$?
[ "$rc" -eq 0 ] || e2e_fail "burnwatch-sim --replay: exit code $rc ($(cat "$E2E_DIR/runner.err"))"
[ "$(wc -l <"$E2E_DIR/runner.err")" -eq 1 ] && grep -q "^burnwatch-sim: demo: $DEMO: played to its end (" "$E2E_DIR/runner.err" ||
    e2e_fail "burnwatch-sim --replay did not say (alone) that the demo played to its end: $(cat "$E2E_DIR/runner.err")"
head -n 1 "$E2E_DIR/runner.csv" | grep -q '^game,minute,' || e2e_fail "burnwatch-sim --replay: no CSV header"
convert "$E2E_DIR/runner.png" "$E2E_DIR/runner.ppm" || e2e_fail "the runner's picture cannot be read"
e2e_log "burnwatch-sim --replay: $(cat "$E2E_DIR/runner.err")"
"$CHECK" "$DEMO" "$RUN/fmap.dat" "$E2E_DIR/recorded.ppm" "$E2E_DIR/runner.ppm" >"$E2E_DIR/check.out" 2>&1
rc=$?
sed 's/^/e2e: check: /' "$E2E_DIR/check.out" >&2
[ "$rc" -eq 0 ] || { E2E_KEEP=1; e2e_fail "the headless replay failed its check (above; the files are in $E2E_DIR)"; }
grep -q '^demo: complete' "$E2E_DIR/check.out" || e2e_fail "the demo has no end mark"
e2e_log "the headless replay and burnwatch-sim --replay end on the window's last picture"

# 3. The demo in the window, four times faster.
e2e_poll "$E2E_TIMEOUT" no_window || e2e_fail "the recording's window stayed"
e2e_launch "$BIN" --play "$DEMO" --speed 4 2>"$E2E_DIR/play.err"
PID=$E2E_LAST_PID
e2e_wait_window
played_to_end() { grep -q ": played to its end (" "$E2E_DIR/play.err"; }
# It ends by itself only when something went wrong: then at once.
ended_or_gone() { played_to_end || e2e_gone "$PID"; }
e2e_poll "$E2E_TIMEOUT" ended_or_gone && played_to_end ||
    e2e_fail "the playback did not reach its end ($(cat "$E2E_DIR/play.err"))"
[ "$(wc -l <"$E2E_DIR/play.err")" -eq 1 ] || e2e_fail "the playback said more than one line: $(cat "$E2E_DIR/play.err")"
e2e_log "playback: $(cat "$E2E_DIR/play.err")"
e2e_poll "$E2E_TIMEOUT" still_picture "$E2E_DIR/played.ppm" || e2e_fail "the played window's picture did not settle"
e2e_alive "$PID" || e2e_fail "the playback did not keep its last picture"
n=$(pixels_differing "$E2E_DIR/recorded.ppm" "$E2E_DIR/played.ppm")
if [ "$n" != "0" ]; then
    E2E_KEEP=1
    convert "$E2E_DIR/recorded.ppm" "$E2E_DIR/recorded-window.png" 2>/dev/null
    convert "$E2E_DIR/played.ppm" "$E2E_DIR/played-window.png" 2>/dev/null
    e2e_fail "the played window differs from the recorded one in $n pixels (see $E2E_DIR/*-window.png)"
fi
e2e_log "the played window ends on the recorded window's last picture"
p=$(e2e_surface_to_screen 320 175)
xdotool mousemove ${p% *} ${p#* }
xdotool key Escape
e2e_wait_exit "$PID"
[ "$E2E_RC" -eq 0 ] || e2e_fail "Escape: exit code $E2E_RC, expected 0"
e2e_log "Escape ended the kept picture, exit 0"

# Escape in the middle of a slow playback (it would take 16 s): it ends at
# once, exit code 0, nothing said.
e2e_poll "$E2E_TIMEOUT" no_window || e2e_fail "the playback's window stayed"
e2e_launch "$BIN" --play "$DEMO" --speed 0.5 2>"$E2E_DIR/slow.err"
PID=$E2E_LAST_PID
e2e_wait_window
window_drawn() {
    local max
    window_picture "$E2E_DIR/now.ppm" && max=$(convert "$E2E_DIR/now.ppm" -format "%[fx:maxima]" info: 2>/dev/null) &&
        awk -v m="$max" 'BEGIN { exit !(m != "" && m > 0.5) }'
}
wait_for "the playback shows the game" window_drawn
p=$(e2e_surface_to_screen 320 175)
xdotool mousemove ${p% *} ${p#* }
xdotool key Escape
e2e_wait_exit "$PID" 10
[ "$E2E_RC" -eq 0 ] || e2e_fail "Escape during a playback: exit code $E2E_RC, expected 0"
[ -s "$E2E_DIR/slow.err" ] && e2e_fail "Escape during a playback: $(cat "$E2E_DIR/slow.err")"
e2e_log "Escape ended a playback in its middle, exit 0"

# 4. Another map: refused before any window, without needing a display.
cp "$RUN/fmap.dat" "$RUN/other.dat"
printf '\x7f' | dd of="$RUN/other.dat" bs=1 seek=1000 conv=notrunc 2>/dev/null
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" --play "$DEMO" --map other.dat >/dev/null 2>"$E2E_DIR/other.err" || rc=$?
[ "$rc" -eq 1 ] || e2e_fail "a demo on another map: exit code $rc, expected 1 ($(cat "$E2E_DIR/other.err"))"
[ "$(wc -l <"$E2E_DIR/other.err")" -eq 1 ] && grep -q ": recorded on another map (" "$E2E_DIR/other.err" ||
    e2e_fail "a demo on another map: $(cat "$E2E_DIR/other.err")"
e2e_log "another map: $(cat "$E2E_DIR/other.err")"
e2e_log "PASS"
