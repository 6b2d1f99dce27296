#!/usr/bin/env bash
# The real program in a window under a private Xvfb: the title screen shows
# its forest, logo and title line; a click dismisses it; SIGTERM ends it with
# exit code 0; without a display it prints one line and exits 1.
# Usage: title_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir   # a working directory without fmap.dat

title_gone() {
    e2e_screenshot "$SHOT" || return 1
    ! e2e_colour_near "$(e2e_surface_pixel "$SHOT" 83 134)" $YELLOW &&
    ! e2e_colour_near "$(e2e_surface_pixel "$SHOT" 35 40)" 00AA00
}
ended_or_title_gone() { e2e_gone "$1" || title_gone; }

# 1. No display: one line on stderr, nothing on stdout, exit code 1.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" >"$E2E_DIR/nodisplay.out" 2>"$E2E_DIR/nodisplay.err" || rc=$?
[ "$rc" -eq 1 ] || e2e_fail "without a display: exit code $rc, expected 1"
[ "$(wc -l <"$E2E_DIR/nodisplay.err")" -eq 1 ] || e2e_fail "without a display: stderr is not one line: $(cat "$E2E_DIR/nodisplay.err")"
[ ! -s "$E2E_DIR/nodisplay.out" ] || e2e_fail "without a display: something on stdout"
grep -q "no display" "$E2E_DIR/nodisplay.err" || e2e_fail "without a display: unclear message: $(cat "$E2E_DIR/nodisplay.err")"
e2e_log "no display: $(cat "$E2E_DIR/nodisplay.err") (exit 1)"

# 2. The title screen in its window, dismissed by a click.
e2e_launch "$BIN" 2>"$E2E_DIR/run1.err"
PID=$E2E_LAST_PID
e2e_wait_window
e2e_window_geometry
e2e_log "window $E2E_WINDOW: ${E2E_WW}x${E2E_WH} at ${E2E_WX},${E2E_WY}"
[ $((E2E_WW * 3)) -eq $((E2E_WH * 4)) ] || e2e_fail "the window is not 4:3: ${E2E_WW}x${E2E_WH}"
wait_for "title screen shown" title_shown
e2e_click_surface 320 280
e2e_poll "$E2E_TIMEOUT" ended_or_title_gone "$PID" || e2e_fail "a click did not dismiss the title screen"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 1 ] || e2e_fail "after the click without fmap.dat: exit code $rc, expected 1"
grep -qx "Program terminated - Map file missing" "$E2E_DIR/run1.err" ||
    e2e_fail "after the click: no 'Program terminated - Map file missing' on stderr: $(cat "$E2E_DIR/run1.err")"
e2e_log "click: title dismissed, 'Program terminated - Map file missing', exit 1"

# 3. SIGTERM on the title screen: an orderly end, exit code 0.
e2e_launch "$BIN" 2>"$E2E_DIR/run2.err"
PID=$E2E_LAST_PID
e2e_wait_window
wait_for "title screen shown a second time" title_shown
kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "SIGTERM on the title screen: exit code $rc, expected 0"
e2e_log "SIGTERM on the title screen: exit 0"
e2e_log "PASS"
