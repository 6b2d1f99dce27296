#!/usr/bin/env bash
# The real window under a real window manager (openbox, which frames the
# window with a title bar), in a private Xvfb:
# 1. the window's icon (_NET_WM_ICON) is the installed 64 x 64 icon, pixel
#    for pixel;
# 2. the kept position holds: started three times from the same window.conf,
#    the picture (the client window) comes up at the same place each time
#    and the file keeps the same position, instead of creeping down by the
#    frame's title bar at every start;
# 3. F11 and Alt+Enter make the window cover the screen and bring it back to
#    where it was;
# 4. after F11 (with and without the window manager) and after a resize the
#    arrow is where the mouse is: it does not jump when the mouse next moves;
# 5. a fatal error is also shown in a message box when stderr is not a
#    terminal, and not when it is.
# Usage: window_manager_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
BUILD=$(dirname "$BIN")
for tool in openbox xprop xwininfo; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (make test installs it)"
done
e2e_start
e2e_run_dir map


# The client window's place on the screen, as the X server has it: "X Y W H".
client_geometry() {
    e2e_find_window || return 1
    xwininfo -id "$E2E_WINDOW" 2>/dev/null | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { if (w == "") exit 1; print x, y, w, h }'
}
client_is() { [ "$(client_geometry)" = "$1" ]; }
# Screen checks place surface pixels from the client window's place as the X
# server has it (xdotool's own geometry counts a framed window's offset in
# its frame twice).
e2e_window_geometry() {
    local g
    g=$(client_geometry) || return 1
    read -r E2E_WX E2E_WY E2E_WW E2E_WH <<<"$g"
}
CONF="$XDG_CONFIG_HOME/burnwatch/window.conf"
mkdir -p "$(dirname "$CONF")"

start() {
    window_gone
    e2e_launch "$BIN" 2>"$E2E_DIR/game.err"
    PID=$E2E_LAST_PID
    e2e_wait_window
    wait_for "$1: title screen shown" title_shown
}
stop() {
    kill -TERM "$PID"
    e2e_wait_exit "$PID"
    [ "$E2E_RC" -eq 0 ] || e2e_fail "SIGTERM: exit code $E2E_RC ($(cat "$E2E_DIR/game.err"))"
    [ -s "$E2E_DIR/game.err" ] && e2e_fail "stderr: $(cat "$E2E_DIR/game.err")"
}

# arrow_follows WHAT: after the picture changed size under a still mouse,
# the arrow is where the mouse is. Moved by three points (one surface pixel
# or more), the picture changes only around the mouse, where the arrow left
# and where it came, not also where it was drawn before the change.
arrow_follows() {
    local MX MY X Y SCREEN WINDOW CX CY box bw bh bx by
    eval "$(xdotool getmouselocation --shell)"
    MX=$X MY=$Y
    e2e_screenshot "$E2E_DIR/before.png"
    xdotool mousemove "$((MX + 3))" "$MY"
    changed() {
        e2e_screenshot "$E2E_DIR/after.png" &&
            [ "$(compare -metric AE "$E2E_DIR/before.png" "$E2E_DIR/after.png" null: 2>&1)" != 0 ]
    }
    e2e_poll 20 changed || e2e_fail "$1: the arrow did not follow the mouse at all"
    # Within 100 points of the mouse (the sector readout far below also changes).
    CX=$((MX - 100)) CY=$((MY - 100))
    [ "$CX" -lt 0 ] && CX=0
    [ "$CY" -lt 0 ] && CY=0
    box=$(convert "$E2E_DIR/before.png" "$E2E_DIR/after.png" -crop "200x200+$CX+$CY" +repage \
        -compose difference -composite -threshold 0 -format '%@' info:)
    read -r bw bh bx by < <(sed 's/[x+]/ /g' <<<"$box")
    bx=$((bx + CX)) by=$((by + CY))
    # The arrow is 8 x 11 surface pixels with its tip at the mouse: at most
    # 16 x 31 points here, and three more for the move.
    [ "$bx" -ge $((MX - 4)) ] && [ "$by" -ge $((MY - 4)) ] && [ $((bx + bw)) -le $((MX + 24)) ] &&
        [ $((by + bh)) -le $((MY + 36)) ] ||
        { cp "$E2E_DIR/before.png" "$E2E_DIR/failed.png"; E2E_KEEP=1
          e2e_fail "$1: the picture changed at ${bw}x${bh}+$bx+$by when the mouse at $MX,$MY moved: the arrow jumped"; }
    e2e_log "$1: the arrow stays with the mouse (changed ${bw}x${bh}+$bx+$by, the mouse at $MX,$MY)"
}

# 0. Without a window manager first: F11 (the window made to cover the
# screen by hand) and a resize, each under a still mouse.
start "without a window manager"
xdotool key space
wait_for "the main screen" start_screen
p=$(e2e_surface_to_screen 30 170)  # in the command panel in the window and once fullscreen
xdotool mousemove ${p% *} ${p#* }
xdotool key F11
read -r SW SH < <(xdotool getdisplaygeometry)
wait_for "F11 without a window manager: fullscreen" client_is "0 0 $SW $SH"
wait_for "F11: the main screen fills it" start_screen
arrow_follows "F11 without a window manager"
xdotool key F11
wait_for "F11 again: the window" start_screen
p=$(e2e_surface_to_screen 30 170)
xdotool mousemove ${p% *} ${p#* }
xdotool windowsize "$E2E_WINDOW" 1000 750
sized() { client_geometry | grep -q ' 1000 750$'; }
wait_for "the window sized to 1000 x 750" sized
wait_for "the main screen at 1000 x 750" start_screen
arrow_follows "a resize"
stop
rm -f "$CONF"

openbox >"$E2E_DIR/openbox.log" 2>&1 &
E2E_PIDS+=("$!")
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
e2e_poll "$E2E_TIMEOUT" wm_up || e2e_fail "openbox did not start: $(cat "$E2E_DIR/openbox.log")"
e2e_log "openbox runs"

printf '# BURNWATCH window, written by the game when it ends\nburnwatch-window 1\nposition 202 190\nsize 800 600\nfullscreen no\n' >"$CONF"

# 1. The icon.
start "first start"
ICON_PNG="$BUILD/icons/64x64/apps/burnwatch.png"
[ -f "$ICON_PNG" ] || e2e_fail "no installed 64 x 64 icon at $ICON_PNG"
# _NET_WM_ICON: width, height, then one ARGB number per pixel.
xprop -id "$E2E_WINDOW" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= *//; s/, */\n/g' >"$E2E_DIR/icon.window"
convert "$ICON_PNG" -depth 8 rgba:- | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d' |
    awk 'BEGIN { print 64; print 64 } { b[n++ % 4] = $1; if (n % 4 == 0) printf "%.0f\n", b[3] * 16777216 + b[0] * 65536 + b[1] * 256 + b[2] }' \
    >"$E2E_DIR/icon.installed"
[ "$(head -n 2 "$E2E_DIR/icon.window" | tr '\n' ' ')" = "64 64 " ] ||
    e2e_fail "the window's icon is not 64 x 64: $(head -c 80 "$E2E_DIR/icon.window")"
cmp -s "$E2E_DIR/icon.window" "$E2E_DIR/icon.installed" ||
    e2e_fail "the window's icon differs from $ICON_PNG ($(diff "$E2E_DIR/icon.window" "$E2E_DIR/icon.installed" | head -n 4 | tr '\n' ' '))"
e2e_log "the window's icon is the installed 64 x 64 icon"

# 2. The kept position, over three starts.
FIRST=$(client_geometry) || e2e_fail "no geometry for the window"
stop
for run in 2 3; do
    grep -qx 'position 202 190' "$CONF" || e2e_fail "after start $((run - 1)) the kept position is $(grep position "$CONF")"
    start "start $run"
    e2e_poll 10 client_is "$FIRST" || e2e_fail "start $run: the window is at $(client_geometry), the first start had it at $FIRST"
    stop
done
grep -qx 'position 202 190' "$CONF" || e2e_fail "after three starts the kept position is $(grep position "$CONF")"
e2e_log "three starts: the window at $FIRST each time, the kept position 202 190"

# 3. Fullscreen under the window manager, both keys, and back.
start "fullscreen"
read -r SW SH < <(xdotool getdisplaygeometry)
for key in F11 alt+Return; do
    xdotool key "$key"
    wait_for "$key: the window covers the ${SW}x${SH} screen" client_is "0 0 $SW $SH"
    wait_for "$key: the title fills it" title_shown
    xdotool key "$key"
    wait_for "$key: the window is back at $FIRST" client_is "$FIRST"
done

# 4. After F11 (under the window manager) the arrow is where the mouse is.
xdotool key space
wait_for "the main screen" start_screen
p=$(e2e_surface_to_screen 40 250)  # over the command panel, which holds the arrow
xdotool mousemove ${p% *} ${p#* }
xdotool key F11
wait_for "F11: fullscreen" client_is "0 0 $SW $SH"
wait_for "F11: the main screen fills it" start_screen
arrow_follows "F11 under the window manager"
stop

# 5. A fatal error started from a desktop (stderr not a terminal, a display
# there) is also shown in a message box, and the program ends with exit code
# 1 once the box is closed; on a terminal there is no box.
# (xdotool's search does not see the box's window: the X server's tree does.)
box_shown() { BOX=$(xwininfo -root -tree 2>/dev/null | awk '/"BURNWATCH error"/ { print $1; exit }'); [ -n "$BOX" ]; }
cd "$E2E_DIR" || exit 1
env -u BURNWATCH_NO_MESSAGE_BOX "$BIN" --map missing.dat 2>"$E2E_DIR/box.err" &
PID=$!
E2E_PIDS+=("$PID")
e2e_poll "$E2E_TIMEOUT" box_shown || e2e_fail "no message box for a missing map ($(cat "$E2E_DIR/box.err"))"
e2e_alive "$PID" || e2e_fail "the program ended before its message box was closed"
[ "$(cat "$E2E_DIR/box.err")" = "burnwatch: cannot read missing.dat: No such file or directory" ] ||
    e2e_fail "stderr beside the box: '$(cat "$E2E_DIR/box.err")'"
xdotool windowactivate --sync "$BOX" key Return 2>/dev/null || xdotool key --window "$BOX" Return
e2e_wait_exit "$PID"
[ "$E2E_RC" -eq 1 ] || e2e_fail "after the message box: exit code $E2E_RC, expected 1"
e2e_log "a missing map: one line on stderr, a message box, exit code 1 once it is closed"
command -v script >/dev/null || e2e_fail "script (util-linux) is not installed"
RC=0
env -u BURNWATCH_NO_MESSAGE_BOX timeout 60 script -qec "'$BIN' --map missing.dat" /dev/null >"$E2E_DIR/tty.out" 2>&1 || RC=$?
[ "$RC" -eq 1 ] || e2e_fail "on a terminal a missing map gave exit code $RC ($(cat "$E2E_DIR/tty.out"))"
grep -q 'cannot read missing.dat' "$E2E_DIR/tty.out" || e2e_fail "on a terminal: $(cat "$E2E_DIR/tty.out")"
e2e_log "on a terminal: the line alone, no box"
e2e_log "PASS"
