#!/usr/bin/env bash
# The real program in a window under a private Xvfb: the title screen shows
# its forest, logo and title line; a click dismisses it; SIGTERM ends it with
# exit code 0; without a display it prints one line and exits 1.
# Usage: title_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
BIN=$(readlink -f "${1:?usage: title_smoke.sh PATH_TO_BURNWATCH}")
[ -x "$BIN" ] || { echo "e2e: FAIL: $BIN is not an executable" >&2; exit 1; }
. "$(dirname "$0")/lib.sh"

e2e_start
RUN="$E2E_DIR/run"   # a working directory without fmap.dat
mkdir -p "$RUN"
cd "$RUN" || exit 1

# Surface pixels of the title screen and their EGA colours.
title_shown() {
    e2e_screenshot "$1" || return 1
    e2e_colour_near "$(e2e_surface_pixel "$1" 5 345)" 000000 8 &&      # background
    e2e_colour_near "$(e2e_surface_pixel "$1" 35 40)" 00AA00 &&        # fir at (20, 20)
    e2e_colour_near "$(e2e_surface_pixel "$1" 115 240)" AA5500 &&      # a trunk
    e2e_colour_near "$(e2e_surface_pixel "$1" 83 134)" FFFF55 &&       # the title line's first letter
    e2e_colour_near "$(e2e_surface_pixel "$1" 38 100)" FF5555          # the logo's B
}
title_gone() {
    e2e_screenshot "$1" || return 1
    ! e2e_colour_near "$(e2e_surface_pixel "$1" 83 134)" FFFF55 &&
    ! e2e_colour_near "$(e2e_surface_pixel "$1" 35 40)" 00AA00
}
ended_or_title_gone() { e2e_gone "$1" || title_gone "$2"; }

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
e2e_poll "$E2E_TIMEOUT" title_shown "$E2E_DIR/title.png" || e2e_fail "the title screen did not show (see $E2E_DIR/title.png)"
e2e_log "title screen shown"
e2e_click_surface 320 280
e2e_poll "$E2E_TIMEOUT" ended_or_title_gone "$PID" "$E2E_DIR/after_click.png" ||
    e2e_fail "a click did not dismiss the title screen"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 1 ] || e2e_fail "after the click without fmap.dat: exit code $rc, expected 1"
grep -qx "Program terminated - Map file missing" "$E2E_DIR/run1.err" ||
    e2e_fail "after the click: no 'Program terminated - Map file missing' on stderr: $(cat "$E2E_DIR/run1.err")"
e2e_log "click: title dismissed, 'Program terminated - Map file missing', exit 1"

# 3. SIGTERM on the title screen: an orderly end, exit code 0.
e2e_launch "$BIN" 2>"$E2E_DIR/run2.err"
PID=$E2E_LAST_PID
e2e_wait_window
e2e_poll "$E2E_TIMEOUT" title_shown "$E2E_DIR/title2.png" || e2e_fail "the title screen did not show a second time"
kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "SIGTERM on the title screen: exit code $rc, expected 0"
e2e_log "SIGTERM on the title screen: exit 0"
e2e_log "PASS"
