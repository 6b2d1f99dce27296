#!/usr/bin/env bash
# Every way a recording in the real window ends leaves a complete demo, and
# --record never destroys a file:
# 1. refused with exit code 2 and one line, before anything is opened or
#    written (no display needed), where the demo would go over the map the
#    game plays on: the map found (fmap.dat), the map given, a hard link and a
#    symbolic link to it; each map is left as it was;
# 2. a start that fails (no display) leaves a demo already at that name as it
#    was, and makes no file where there was none;
# 3. the game at its title ended by each quit signal (SIGINT, SIGTERM, SIGHUP,
#    SIGQUIT, SIGPIPE, SIGALRM) and by the window closed: exit code 0, and
#    burnwatch-sim --replay plays the demo to its end (not cut off); by the
#    window destroyed by another program: exit code 1, the demo complete;
# 4. a demo that cannot be written (a file size limit of 0): the game goes on,
#    and the window closed or SIGTERM ends it with exit code 1; the demo that
#    was at that name is kept;
# 5. SIGTERM while the X server has stopped answering: exit code 0 within the
#    quit's grace, the demo complete (its end mark comes before the window is
#    let go of);
# 6. the X server killed: exit code 1, the demo complete.
# Usage: record_ends_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
SIM="$(dirname "$BIN")/burnwatch-sim"
[ -x "$SIM" ] || e2e_fail "no $SIM (it is built beside the game)"
e2e_start
e2e_run_dir map
for helper in destroy_window close_window; do
    c++ -x c++ "$E2E_HERE/$helper.c" -lX11 -o "$E2E_DIR/$helper" 2>"$E2E_DIR/cc.err" ||
        e2e_fail "cannot build the $helper helper: $(cat "$E2E_DIR/cc.err")"
done
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY "$@"; }
sum() { md5sum <"$1"; }

# 1. Over the map: refused, exit 2, one line, the map untouched.
MAPSUM=$(sum "$RUN/fmap.dat")
cp "$RUN/fmap.dat" "$RUN/v.dat"
ln "$RUN/v.dat" "$RUN/hard.dat"
ln -s v.dat "$RUN/soft.dat"
while read -r label args; do
    rc=0
    # shellcheck disable=SC2086
    no_display "$BIN" $args >/dev/null 2>"$E2E_DIR/over.err" || rc=$?
    [ "$rc" -eq 2 ] || e2e_fail "$label: exit code $rc, expected 2 ($(cat "$E2E_DIR/over.err"))"
    [ "$(wc -l <"$E2E_DIR/over.err")" -eq 1 ] && grep -q "^burnwatch: cannot record into .*: it is the map file the game plays on$" "$E2E_DIR/over.err" ||
        e2e_fail "$label: $(cat "$E2E_DIR/over.err")"
    for m in fmap.dat v.dat; do [ "$(sum "$RUN/$m")" = "$MAPSUM" ] || e2e_fail "$label: $m changed"; done
done <<'CASES'
the-map-found --record fmap.dat
the-map-given --map v.dat --record v.dat
a-hard-link --map v.dat --record hard.dat
a-symbolic-link --map v.dat --record soft.dat
the-map-found-by-another-name --record ./../run/fmap.dat
CASES
e2e_log "a demo over the map: refused with exit 2, the maps kept"

# 2. No display: an existing demo kept, no new file made.
printf 'an older demo\n' >"$RUN/old.bwd"
rc=0
no_display "$BIN" --record old.bwd >/dev/null 2>"$E2E_DIR/nodisplay.err" || rc=$?
[ "$rc" -eq 1 ] || e2e_fail "no display: exit code $rc, expected 1"
[ "$(cat "$RUN/old.bwd")" = "an older demo" ] || e2e_fail "no display: the demo already there was changed"
rc=0
no_display "$BIN" --record new.bwd >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 1 ] && [ ! -e "$RUN/new.bwd" ] || e2e_fail "no display: exit code $rc, or a file was made"
[ -z "$(ls -A "$RUN" | grep -v -x -e fmap.dat -e v.dat -e hard.dat -e soft.dat -e old.bwd)" ] ||
    e2e_fail "no display: files were left: $(ls -A "$RUN")"
e2e_log "no display: the demo already there kept, nothing made"

# record NAME [limit]: the game recorded into NAME.bwd, at its title; its pid
# in PID. With limit, under a file size limit of 0.
record() {
    window_gone
    if [ "${2:-}" = limit ]; then
        # The limit is the game's alone: what it says goes through a pipe to
        # a file written without it.
        e2e_launch bash -c 'trap "" XFSZ; ulimit -f 0; exec "$@"' record "$BIN" --record "$1.bwd" \
            2> >(cat >"$E2E_DIR/$1.err")
    else
        e2e_launch "$BIN" --record "$1.bwd" 2>"$E2E_DIR/$1.err"
    fi
    PID=$E2E_LAST_PID
    e2e_wait_window
    wait_for "title screen shown" title_shown
}
# ended NAME CODE: the game ended with CODE, and its demo plays to its end.
ended() {
    e2e_wait_exit "$PID"
    [ "$E2E_RC" -eq "$2" ] || e2e_fail "$1: exit code $E2E_RC, expected $2 ($(cat "$E2E_DIR/$1.err"))"
    rc=0
    "$SIM" --replay "$RUN/$1.bwd" --quiet 2>"$E2E_DIR/$1.replay" || rc=$?
    [ "$rc" -eq 0 ] && grep -q ": played to its end (" "$E2E_DIR/$1.replay" ||
        e2e_fail "$1: the demo is not complete: $(cat "$E2E_DIR/$1.replay")"
    e2e_log "$1: exit $2, the demo complete"
}

# 3. Each quit signal, the window closed, the window destroyed.
for sig in INT TERM HUP QUIT PIPE ALRM; do
    record "sig$sig"
    kill -s "$sig" "$PID"
    ended "sig$sig" 0
done
record closed
e2e_find_window && "$E2E_DIR/close_window" "$E2E_WINDOW" || e2e_fail "cannot ask the window to close"
ended closed 0
record destroyed
e2e_find_window && "$E2E_DIR/destroy_window" "$E2E_WINDOW" || e2e_fail "cannot destroy the window"
ended destroyed 1

# 4. A demo that cannot be written: exit 1 however the game ends; the demo
# already at that name kept.
for how in closed TERM; do
    printf 'an older demo\n' >"$RUN/full-$how.bwd"
    record "full-$how" limit
    e2e_poll "$E2E_TIMEOUT" grep -q "demo: cannot write the demo: File too large" "$E2E_DIR/full-$how.err" ||
        e2e_fail "full-$how: the failed write was not said ($(cat "$E2E_DIR/full-$how.err"))"
    if [ "$how" = closed ]; then
        e2e_find_window && "$E2E_DIR/close_window" "$E2E_WINDOW" || e2e_fail "cannot ask the window to close"
    else
        kill -TERM "$PID"
    fi
    e2e_wait_exit "$PID"
    [ "$E2E_RC" -eq 1 ] || e2e_fail "full-$how: exit code $E2E_RC, expected 1 ($(cat "$E2E_DIR/full-$how.err"))"
    [ "$(cat "$RUN/full-$how.bwd")" = "an older demo" ] || e2e_fail "full-$how: the demo already there was changed"
    e2e_log "a demo that cannot be written, ended by $how: exit 1, the older demo kept"
done

# 5. The X server stopped (SIGSTOP), then SIGTERM.
record unanswered
kill -STOP "$E2E_XVFB_PID"
kill -TERM "$PID"
e2e_poll "$E2E_TIMEOUT" e2e_gone "$PID"; gone=$?
kill -CONT "$E2E_XVFB_PID"   # before anything can fail: the cleanup stops it
[ "$gone" -eq 0 ] || e2e_fail "unanswered: SIGTERM did not end the game"
ended unanswered 0

# 6. The X server lost (last: the display is gone afterwards).
record lost
kill -KILL "$E2E_XVFB_PID"
wait "$E2E_XVFB_PID" 2>/dev/null
E2E_XVFB_PID=""   # gone already: nothing for the cleanup to stop
ended lost 1
e2e_log "PASS"
