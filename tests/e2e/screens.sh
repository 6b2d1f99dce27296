# The game's screens as the end-to-end scripts recognise them in
# screenshots, and the way from the title screen to a running fire. Source it
# after lib.sh, once e2e_start has made E2E_DIR.

SHOT="$E2E_DIR/shot.png"
# EGA colours as shown.
BLUE=0000AA; RED=AA0000; CYAN=00AAAA; LIGHTRED=FF5555; LIGHTGREEN=55FF55
LIGHTMAGENTA=FF55FF; YELLOW=FFFF55; WHITE=FFFFFF

# pixels_are X Y RRGGBB [X Y RRGGBB ...]: a fresh screenshot shows each.
# The window is looked up afresh each time: the first one found may be
# replaced by the window the renderer is made on.
pixels_are() {
    e2e_find_window || return 1
    e2e_screenshot "$SHOT" || return 1
    while [ $# -ge 3 ]; do
        e2e_colour_near "$(e2e_surface_pixel "$SHOT" "$1" "$2")" "$3" || return 1
        shift 3
    done
}
# A near-black pixel inside surface rectangle X1 Y1 X2 Y2 of the last shot
# (a caption's glyph in BLACK).
has_black() {
    local a b
    a=$(e2e_surface_to_screen "$1" "$2"); b=$(e2e_surface_to_screen "$3" "$4")
    local x=${a% *} y=${a#* } w=$(( ${b% *} - ${a% *} + 1 )) h=$(( ${b#* } - ${a#* } + 1 ))
    local min
    min=$(convert "$SHOT" -crop "${w}x${h}+${x}+${y}" -colorspace gray -format "%[fx:minima]" info: 2>/dev/null)
    awk -v m="$min" 'BEGIN { exit !(m != "" && m < 0.15) }'
}
wait_for() {
    local what=$1; shift
    e2e_poll "$E2E_TIMEOUT" "$@" || { cp "$SHOT" "$E2E_DIR/failed.png" 2>/dev/null; E2E_KEEP=1; e2e_fail "$what (see $E2E_DIR/failed.png)"; }
    e2e_log "$what"
}

title_shown() { pixels_are 83 134 $YELLOW 5 345 000000; }
# The main screen after a reset: START button face LIGHTRED with the caption's
# first letter (no leading blank), the panel area plain blue.
start_screen() { pixels_are 16 194 $LIGHTRED 40 300 $BLUE 80 220 $BLUE && has_black 17 196 24 203; }
start_panel() { pixels_are 84 316 $LIGHTMAGENTA 84 250 $RED; }
random_offered() { pixels_are 84 292 "55FFFF"; }
go_offered() { pixels_are 84 280 $LIGHTGREEN; }
# Running: the STOP button in RED; or the fire already burned out, which
# opens the stop panel by itself.
running_look() { pixels_are 16 194 $RED || stop_panel; }
stop_panel() { pixels_are 16 194 $LIGHTRED 84 300 $YELLOW 84 230 "00AA00" && ! has_black 17 196 24 203; }
exit_asked() { pixels_are 84 240 $LIGHTRED 37 318 $LIGHTGREEN 77 318 $LIGHTRED; }
new_asked() { pixels_are 84 228 $LIGHTGREEN 37 318 $LIGHTGREEN 77 318 $LIGHTRED; }
# A crew's panel: its name on RED, its order buttons on CYAN.
crew_panel() { pixels_are 80 240 $RED 80 300 $CYAN; }
end_screen() { pixels_are 5 5 $CYAN 320 175 $CYAN 630 345 $CYAN 100 340 $CYAN; }

# The title dismissed by a key, then START, one fire at random: GO offered.
to_go_offered() {
    e2e_wait_window
    wait_for "title screen shown" title_shown
    local p; p=$(e2e_surface_to_screen 320 280)
    xdotool mousemove ${p% *} ${p#* }
    xdotool key space
    wait_for "main screen with START" start_screen
    e2e_click_surface 40 199
    wait_for "start panel" start_panel
    e2e_click_surface 40 315
    wait_for "RANDOM offered" random_offered
    e2e_click_surface 40 291
    wait_for "one fire placed, GO offered" go_offered
}
# GO, and the simulation runs. The markers blink while GO is awaited and a
# click that falls inside a blink is dropped: the button is held over one.
go_running() {
    e2e_hold_click_surface 40 279 0.4
    wait_for "running: the STOP button" running_look
}
