#!/usr/bin/env bash
# The real window under a private Xvfb (no window manager) when the screen,
# other programs and the display connection push it:
# 1. F11 and Alt+Enter make the window cover the screen with the whole
#    picture, and bring it back to where it was;
# 2. a window sized to 32767 x 32767 is sized back and the game goes on;
# 3. SIGTERM ends a running game with exit code 0 while the display server
#    does not answer (stopped with SIGSTOP);
# 4. a window destroyed by another program ends the game with one line on
#    stderr and exit code 1;
# 5. a display connection dropped during start-up is made again: the first
#    connection refused, or the game's connection cut in the middle of its
#    start-up; a display that refuses every connection gives one line with
#    the reason and exit code 1.
# Usage: window_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir map

c++ -x c++ "$E2E_HERE/destroy_window.c" -lX11 -o "$E2E_DIR/destroy_window" 2>"$E2E_DIR/cc.err" ||
    e2e_fail "cannot build the window-destroying helper: $(cat "$E2E_DIR/cc.err")"

end_with_sigterm() {
    kill -TERM "$1"
    e2e_wait_exit "$1"
    [ "$E2E_RC" -eq 0 ] || e2e_fail "$2: SIGTERM gave exit code $E2E_RC"
}

# 1. Fullscreen and back, both keys.
e2e_launch "$BIN" 2>"$E2E_DIR/full.err"
PID=$E2E_LAST_PID
e2e_wait_window
wait_for "title screen shown" title_shown
e2e_window_geometry
before="$E2E_WX $E2E_WY $E2E_WW $E2E_WH"
read -r SW SH < <(xdotool getdisplaygeometry)
for key in F11 alt+Return; do
    xdotool key "$key"
    wait_for "$key: the window covers the ${SW}x${SH} screen" geometry_is "0 0 $SW $SH"
    wait_for "$key: the whole title fills it" title_shown
    xdotool key "$key"
    wait_for "$key: the window is back at $before" geometry_is "$before"
    wait_for "$key: the title in the window again" title_shown
done

# 2. An enormous window.
xdotool windowsize "$E2E_WINDOW" 32767 32767
sized_back() { e2e_window_geometry && [ "$E2E_WW" -le 7680 ] && [ "$E2E_WH" -le 4320 ]; }
wait_for "a 32767 x 32767 window is sized back" sized_back
e2e_alive "$PID" || e2e_fail "the game ended after the window was sized to 32767 x 32767"
xdotool windowsize "$E2E_WINDOW" 1024 768
wait_for "the title shown at 1024 x 768" title_shown
end_with_sigterm "$PID" "after the resizes"
[ -s "$E2E_DIR/full.err" ] && e2e_fail "stderr after fullscreen and resizes: $(cat "$E2E_DIR/full.err")"

# 3. SIGTERM while the display server does not answer.
window_gone
e2e_launch "$BIN" 2>"$E2E_DIR/stopped.err"
PID=$E2E_LAST_PID
to_go_offered
go_running
kill -STOP "$E2E_XVFB_PID"
# The game's one thread waits on the display rather than in its own sleep
# (clock_nanosleep, 230).
waits_on_display() { local nr; read -r nr _ <"/proc/$PID/task/$PID/syscall" && [ "$nr" != 230 ] && [ "$nr" != running ]; }
e2e_poll 10 waits_on_display || e2e_log "NOTE: the game was not seen waiting on the display"
start=$(date +%s%N)
kill -TERM "$PID"
e2e_poll 10 e2e_gone "$PID"
gone=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
kill -CONT "$E2E_XVFB_PID"
[ "$gone" -eq 0 ] || e2e_fail "SIGTERM did not end the game while the display did not answer"
e2e_wait_exit "$PID"
[ "$E2E_RC" -eq 0 ] || e2e_fail "SIGTERM with the display stopped: exit code $E2E_RC"
e2e_log "SIGTERM with the display stopped: ended in $took ms, exit 0"

# 4. The window destroyed by another program.
window_gone
e2e_launch "$BIN" 2>"$E2E_DIR/destroyed.err"
PID=$E2E_LAST_PID
e2e_wait_window
wait_for "title screen shown" title_shown
"$E2E_DIR/destroy_window" "$E2E_WINDOW" || e2e_fail "the helper could not destroy the window"
e2e_wait_exit "$PID" 30
[ "$E2E_RC" -eq 1 ] || e2e_fail "window destroyed: exit code $E2E_RC, expected 1"
lines=$(wc -l <"$E2E_DIR/destroyed.err")
[ "$lines" -eq 1 ] || e2e_fail "window destroyed: $lines lines on stderr: $(cat "$E2E_DIR/destroyed.err")"
e2e_log "window destroyed: $(cat "$E2E_DIR/destroyed.err"), exit 1"

# 5. A display connection that drops during start-up, through a relay.
XSOCK=/tmp/.X11-unix/X${DISPLAY#:}
[ -S "$XSOCK" ] || e2e_fail "no X socket at $XSOCK"
relay() {  # DROP CUT CUT_BYTES: sets RELAY_DISPLAY
    local n
    for n in $(seq 40 99); do
        (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null && continue
        : >"$E2E_DIR/relay.out"
        e2e_launch perl "$E2E_HERE/flaky_display.pl" $((6000 + n)) "$XSOCK" "$1" "$2" "$3" >"$E2E_DIR/relay.out" 2>&1
        RELAY_PID=$E2E_LAST_PID
        if e2e_poll 10 grep -q ready "$E2E_DIR/relay.out"; then
            RELAY_DISPLAY=127.0.0.1:$n
            return 0
        fi
        kill "$RELAY_PID" 2>/dev/null
    done
    e2e_fail "no relay could listen: $(cat "$E2E_DIR/relay.out")"
}
comes_up_through() {  # WHAT DROP CUT CUT_BYTES
    window_gone
    relay "$2" "$3" "$4"
    DISPLAY=$RELAY_DISPLAY e2e_launch "$BIN" 2>"$E2E_DIR/relay.err"
    PID=$E2E_LAST_PID
    e2e_wait_window
    wait_for "$1: the title screen shown" title_shown
    end_with_sigterm "$PID" "$1"
    [ -s "$E2E_DIR/relay.err" ] && e2e_fail "$1: stderr was not empty: $(cat "$E2E_DIR/relay.err")"
    kill "$RELAY_PID"
    e2e_log "$1: the game came up"
}
comes_up_through "first connection refused" 1 0 0
comes_up_through "connection cut during start-up" 0 2 100
relay 1000000 0 0
rc=0
DISPLAY=$RELAY_DISPLAY "$BIN" 2>"$E2E_DIR/refused.err" || rc=$?
kill "$RELAY_PID"
[ "$rc" -eq 1 ] || e2e_fail "every connection refused: exit code $rc, expected 1"
[ "$(wc -l <"$E2E_DIR/refused.err")" -eq 1 ] || e2e_fail "every connection refused: stderr: $(cat "$E2E_DIR/refused.err")"
grep -q "^burnwatch: cannot open a window: ." "$E2E_DIR/refused.err" ||
    e2e_fail "every connection refused: unclear message: $(cat "$E2E_DIR/refused.err")"
LC_ALL=C grep -q '[^[:print:]]' "$E2E_DIR/refused.err" && e2e_fail "every connection refused: unreadable message"
e2e_log "every connection refused: $(cat "$E2E_DIR/refused.err"), exit 1"
e2e_log "PASS"
