#!/usr/bin/env bash
# The real program under a private Xvfb, from the title screen to the end:
# START, one random fire, GO, STOP, EXIT, YES shows the CYAN end screen, a key
# ends the program with exit code 0. A second run: STOP, NEW, YES brings back a
# fresh main screen with START.
# Usage: exit_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir map

# From the title screen to a running simulation with one random fire.
start_game() {
    to_go_offered
    go_running
    e2e_click_surface 40 199
    wait_for "stop panel" stop_panel
}

# 1. EXIT, YES, the end screen, a key: exit code 0.
e2e_launch "$BIN" 2>"$E2E_DIR/run1.err"
PID=$E2E_LAST_PID
start_game
e2e_click_surface 40 240
wait_for "EXIT asks YES or NO" exit_asked
e2e_click_surface 20 317
wait_for "the CYAN end screen" end_screen
# Mouse buttons do not end it.
e2e_click_surface 320 175
e2e_click_surface 320 175
e2e_poll 1 e2e_gone "$PID" && e2e_fail "a mouse click ended the end screen"
pixels_are 5 5 $CYAN || e2e_fail "the end screen went away after mouse clicks"
xdotool key space
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "after the end screen: exit code $rc, expected 0 ($(cat "$E2E_DIR/run1.err"))"
e2e_log "a key ended the program, exit 0"

# 2. NEW, YES: a fresh main screen with START.
e2e_launch "$BIN" 2>"$E2E_DIR/run2.err"
PID=$E2E_LAST_PID
start_game
e2e_click_surface 40 228
wait_for "NEW asks YES or NO" new_asked
e2e_click_surface 20 317
wait_for "a fresh main screen with START" start_screen
e2e_click_surface 40 199
wait_for "the new simulation offers its start panel" start_panel
e2e_alive "$PID" || e2e_fail "the program ended after NEW"
kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "SIGTERM after NEW: exit code $rc, expected 0"
e2e_log "PASS"
