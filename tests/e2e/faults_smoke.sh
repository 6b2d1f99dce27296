#!/usr/bin/env bash
# The real program under a private Xvfb when the machine lets it down:
# 1. no audio device (an audio driver that does not exist): the game starts,
#    places a fire at random with its pauses and cues, and SIGTERM ends it
#    with exit code 0 and nothing on stderr;
# 2. fmap.dat deleted during a game: NEW + YES ends the program with a line
#    naming the map file and "Program terminated - Map file missing", exit
#    code 1;
# 3. the X server killed while the fire runs: the program ends by itself with
#    one line on stderr and exit code 1.
# Usage: faults_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir map

# 1. No audio device.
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
cp "$E2E_MAP" "$RUN/fmap.dat"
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
[ "$(cat "$E2E_DIR/map.err")" = "burnwatch: no map file at $(cd "$RUN" && pwd -P)/fmap.dat
Program terminated - Map file missing" ] ||
    e2e_fail "map deleted, NEW + YES: stderr was '$(cat "$E2E_DIR/map.err")'"
e2e_log "map deleted: NEW + YES ended with the message and exit 1"

# 3. The X server goes away while the fire runs.
window_gone
cp "$E2E_MAP" "$RUN/fmap.dat"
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
