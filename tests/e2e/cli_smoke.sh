#!/usr/bin/env bash
# The game's command line and remembered window in the real window under a
# private Xvfb (no window manager):
# 1. an unknown option: one line, exit code 2, no window;
# 2. --fullscreen covers the screen, F11 brings the default window;
# 3. the window's size and position, and fullscreen, are kept in
#    $XDG_CONFIG_HOME/burnwatch/window.conf and come back at the next start;
# 4. a broken or foreign window.conf is ignored with one line and replaced;
# 5. --mute: no audio device is opened for the panels' cues;
# 6. --map FILE plays that map from a folder without fmap.dat; a missing
#    one ends after the title with the place looked in and the map message.
# Usage: cli_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir map
CONF="$XDG_CONFIG_HOME/burnwatch/window.conf"
read -r SW SH < <(xdotool getdisplaygeometry)

# start WHAT ARGS...: the game with ARGS, its title shown; PID, ERR set.
start() {
    local what=$1; shift
    window_gone
    ERR="$E2E_DIR/$what.err"
    e2e_launch "$BIN" "$@" 2>"$ERR"
    PID=$E2E_LAST_PID
    e2e_wait_window
    wait_for "$what: title screen shown" title_shown
}
stop() {
    kill -TERM "$PID"
    e2e_wait_exit "$PID"
    [ "$E2E_RC" -eq 0 ] || e2e_fail "SIGTERM: exit code $E2E_RC ($(cat "$ERR"))"
}
conf_says() { grep -qx "$1" "$CONF"; }
to_main_screen() {
    local p; p=$(e2e_surface_to_screen 320 280)
    xdotool mousemove ${p% *} ${p#* }
    xdotool key space
    wait_for "$1: main screen" start_screen
}

# 1. An unknown option.
rc=0
"$BIN" --fulscreen >"$E2E_DIR/bad.out" 2>"$E2E_DIR/bad.err" || rc=$?
[ "$rc" -eq 2 ] || e2e_fail "--fulscreen: exit code $rc, expected 2"
[ "$(wc -l <"$E2E_DIR/bad.err")" -eq 1 ] || e2e_fail "--fulscreen: stderr is not one line: $(cat "$E2E_DIR/bad.err")"
grep -q "^burnwatch: unknown option --fulscreen; usage: burnwatch " "$E2E_DIR/bad.err" ||
    e2e_fail "--fulscreen: $(cat "$E2E_DIR/bad.err")"
[ -s "$E2E_DIR/bad.out" ] && e2e_fail "--fulscreen wrote on stdout"
no_window || e2e_fail "--fulscreen opened a window"
[ -e "$CONF" ] && e2e_fail "--fulscreen wrote $CONF"
e2e_log "unknown option: one line, exit 2, no window"

# 2. --fullscreen, then F11 to the default window; nothing kept yet.
start fullscreen --fullscreen
wait_for "--fullscreen: the window covers the ${SW}x${SH} screen" geometry_is "0 0 $SW $SH"
xdotool key F11
not_covering() { e2e_window_geometry && [ "$E2E_WW" -lt "$SW" ] && [ $((E2E_WW * 3)) -eq $((E2E_WH * 4)) ]; }
wait_for "F11: a 4:3 window" not_covering
DEFAULT="$E2E_WX $E2E_WY $E2E_WW $E2E_WH"
stop
[ -s "$ERR" ] && e2e_fail "--fullscreen: stderr: $(cat "$ERR")"
conf_says "size $E2E_WW $E2E_WH" && conf_says "fullscreen no" || e2e_fail "after --fullscreen and F11: $(cat "$CONF")"
e2e_log "--fullscreen covered the screen; F11 gave the default window $DEFAULT"

# 3. Size, position and fullscreen kept.
start moved
xdotool windowsize "$E2E_WINDOW" 800 600 windowmove "$E2E_WINDOW" 100 50
wait_for "moved to 100,50 at 800x600" geometry_is "100 50 800 600"
stop
conf_says "position 100 50" && conf_says "size 800 600" && conf_says "fullscreen no" ||
    e2e_fail "after moving: $(cat "$CONF")"
start remembered
wait_for "the next game: 800x600 at 100,50" geometry_is "100 50 800 600"
xdotool key F11
wait_for "F11: fullscreen" geometry_is "0 0 $SW $SH"
stop
conf_says "size 800 600" && conf_says "fullscreen yes" || e2e_fail "after fullscreen: $(cat "$CONF")"
start remembered-fullscreen
wait_for "the next game starts fullscreen" geometry_is "0 0 $SW $SH"
wait_for "the whole title in it" title_shown
xdotool key F11
wait_for "F11: back to 800x600 at 100,50" geometry_is "100 50 800 600"
stop
[ -s "$E2E_DIR/remembered.err" ] || [ -s "$ERR" ] && e2e_fail "stderr while remembering: $(cat "$E2E_DIR/remembered.err" "$ERR")"
e2e_log "the window's size, position and fullscreen came back"

# 4. Broken and foreign files.
for kind in broken foreign; do
    if [ "$kind" = broken ]; then
        printf 'burnwatch-window 1\nposition 10 10\nsize 800 60000\nfullscreen no\n' >"$CONF"
        why="line 3: 'size 800 60000' is not a usable size"
    else
        printf '\x89PNG\r\n\x1a\n' >"$CONF"
        why="not a BURNWATCH window file"
    fi
    start "$kind"
    wait_for "$kind file: the default window" geometry_is "$DEFAULT"
    stop
    [ "$(cat "$ERR")" = "burnwatch: ignoring the window settings in $CONF: $why" ] ||
        e2e_fail "$kind file: stderr was '$(cat "$ERR")'"
    head -n 2 "$CONF" | grep -qx "burnwatch-window 1" || e2e_fail "$kind file not replaced: $(cat "$CONF")"
    e2e_log "$kind window.conf: ignored with one line, replaced"
done

# 5. --mute. The control first: the same clicks open the audio device.
click_two_panels() {
    to_main_screen "$1"
    e2e_click_surface 40 199
    wait_for "$1: start panel" start_panel
    e2e_click_surface 40 315
    wait_for "$1: RANDOM offered" random_offered
}
device_opened() { grep -q "audio: device opened" "$ERR"; }
SDL_AUDIODRIVER=dummy BURNWATCH_STATS=1 start sound
click_two_panels sound
wait_for "with sound: the audio device opened for the cues" device_opened
stop
SDL_AUDIODRIVER=dummy BURNWATCH_STATS=1 start mute --mute
click_two_panels mute
stop
grep -q "audio: muted" "$ERR" || e2e_fail "--mute: not muted: $(cat "$ERR")"
device_opened && e2e_fail "--mute: the audio device was opened"
e2e_log "--mute: no audio device opened"

# 6. --map.
mkdir -p "$E2E_DIR/nomap" "$E2E_DIR/maps"
cp "$E2E_MAP" "$E2E_DIR/maps/other.dat"
cd "$E2E_DIR/nomap" || exit 1
start map --map ../maps/other.dat
to_main_screen "--map ../maps/other.dat"
stop
# A map named that is not there: one line before any window opens, exit 1.
window_gone
ERR="$E2E_DIR/missing.err"
e2e_launch "$BIN" --map missing.dat 2>"$ERR"
PID=$E2E_LAST_PID
e2e_wait_exit "$PID"
[ "$E2E_RC" -eq 1 ] || e2e_fail "--map missing.dat: exit code $E2E_RC, expected 1"
[ "$(cat "$ERR")" = "burnwatch: cannot read missing.dat: No such file or directory" ] ||
    e2e_fail "--map missing.dat: stderr was '$(cat "$ERR")'"
xdotool search --name '^BURNWATCH$' >/dev/null 2>&1 && e2e_fail "--map missing.dat: a window opened"
e2e_log "--map: another map played; a missing one refused before any window, exit 1"
e2e_log "PASS"
