#!/usr/bin/env bash
# The real program under a private Xvfb, clicked as players click: GO, offered
# while the markers blink 200 ms of every pass, clicked 20 times at random
# moments with 40-120 ms holds (xdotool mousedown, a pause, mouseup), is
# taken every time; between the tries STOP, NEW, YES, START, "# FIRES=" and
# RANDOM bring GO back, each clicked the same way.
# Usage: clicks_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir map

TRIES=20
# A GO that is not taken within this many seconds was lost: the game takes a
# click after the blink it fell in, within a fraction of a second.
TAKEN_WITHIN=10

e2e_launch "$BIN" 2>"$E2E_DIR/run.err"
PID=$E2E_LAST_PID
to_go_offered
taken=0
for try in $(seq 1 $TRIES); do
    # Any moment of the blink: a pause of 0-300 ms before the press.
    sleep "$(printf '0.%03d' $((RANDOM % 300)))"
    hold=$((40 + RANDOM % 81))
    e2e_click_surface 40 279 "$hold"
    if e2e_poll "$TAKEN_WITHIN" running_look; then
        taken=$((taken + 1))
    else
        e2e_log "try $try: GO held $hold ms was not taken"
        # Clicked again until it is, to go on counting.
        again=0
        until e2e_poll 3 running_look; do
            again=$((again + 1))
            [ "$again" -le 30 ] || e2e_fail "try $try: GO was not taken in 30 more clicks"
            e2e_click_surface 40 279
        done
    fi
    [ "$try" -eq "$TRIES" ] && break
    e2e_click_surface 40 199
    wait_for "try $try: stop panel" stop_panel
    e2e_click_surface 40 228
    wait_for "try $try: NEW asks YES or NO" new_asked
    e2e_click_surface 20 317
    wait_for "try $try: a fresh main screen" start_screen
    e2e_click_surface 40 199
    wait_for "try $try: start panel" start_panel
    e2e_click_surface 40 315
    wait_for "try $try: RANDOM offered" random_offered
    e2e_click_surface 40 291
    wait_for "try $try: GO offered" go_offered
done
[ "$taken" -eq "$TRIES" ] || e2e_fail "GO was taken $taken times of $TRIES"
e2e_log "GO taken $taken times of $TRIES"
e2e_alive "$PID" || e2e_fail "the program ended during the tries"
kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "SIGTERM: exit code $rc, expected 0"
e2e_log "PASS"
