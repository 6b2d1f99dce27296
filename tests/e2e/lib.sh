# The end-to-end scripts' one set of helpers: the program under test, a
# private Xvfb, waiting for the window, screenshots, pixel colours, the
# mapping from surface pixels to screen points (the same 4:3 picture
# placement as the window uses), the game's screens as screenshots show them,
# and the way from the title screen to a running fire.
# Source it, call e2e_program "$@" and e2e_start, then e2e_run_dir.
# Everything started here is stopped on exit.

E2E_TIMEOUT=${E2E_TIMEOUT:-150}   # seconds for any one wait
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)   # this folder
E2E_MAP="$E2E_HERE/../../fmap.dat"                       # the shipped map
E2E_XVFB_PID=""
E2E_PIDS=()
E2E_DIR=""

e2e_log() { echo "e2e: $*" >&2; }
e2e_fail() { echo "e2e: FAIL: $*" >&2; exit 1; }

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill -TERM "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    if [ -n "$E2E_DIR" ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$E2E_DIR"; fi
}

# Skips (exit 77) where Xvfb is missing; the other tools are required.
e2e_require() {
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "e2e: SKIPPED: Xvfb is not installed (make test installs it)" >&2
        exit 77
    fi
    local tool
    for tool in xdotool import convert; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "$tool is not installed (make test installs it)"
    done
}

# poll TIMEOUT COMMAND...: runs COMMAND every 0.1 s until it succeeds.
e2e_poll() {
    local timeout=$1; shift
    local end=$((SECONDS + timeout))
    while :; do
        "$@" && return 0
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}


e2e_display_up() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# The game keeps its window settings in the user's configuration folder:
# each script gets a fresh one of its own in E2E_DIR.
e2e_private_config() {
    export XDG_CONFIG_HOME="$E2E_DIR/config"
}
# The scripts read the game's stderr from a file: no message box for a fatal
# error, which would wait for a click (window_manager_smoke.sh tests the box).
export BURNWATCH_NO_MESSAGE_BOX=1

# e2e_start [SCREEN]: starts a private Xvfb (SCREEN as WIDTHxHEIGHTxDEPTH,
# 1280x1024x24 unless given) and sets DISPLAY; makes E2E_DIR, a scratch
# directory with a configuration folder of its own, and SHOT, the screenshot
# the screen checks take.
e2e_start() {
    local screen=${1:-1280x1024x24}
    e2e_require
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-e2e.XXXXXX")
    SHOT="$E2E_DIR/shot.png"
    e2e_private_config
    # Xvfb picks a free display itself and tells us which (-displayfd), so
    # scripts that run side by side never share one.
    local fifo="$E2E_DIR/displayfd" n=""
    mkfifo "$fifo"
    # -noreset: the server does not start over when its last client goes
    # (between two starts of the game), so the next client never meets it
    # half reset.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    read -r -t "$E2E_TIMEOUT" n <"$fifo" || true
    if [ -n "$n" ]; then
        export DISPLAY=":$n"
        if e2e_poll "$E2E_TIMEOUT" e2e_display_up && e2e_alive "$E2E_XVFB_PID"; then
            e2e_log "Xvfb on $DISPLAY ($screen)"
            return 0
        fi
    fi
    kill -TERM "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    e2e_fail "Xvfb did not start"
}

# e2e_program PATH_TO_BURNWATCH: the program under test, as BIN.
e2e_program() {
    [ $# -ge 1 ] || { echo "usage: $(basename "$0") PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)" >&2; exit 1; }
    BIN=$(readlink -f "$1")
    [ -x "$BIN" ] || e2e_fail "$BIN is not an executable"
    [ -f "$E2E_MAP" ] || e2e_fail "no fmap.dat at the repository root"
}

# e2e_run_dir [map]: a working directory for the program in E2E_DIR, with a
# copy of the shipped map when asked (without it the program finds none).
e2e_run_dir() {
    RUN="$E2E_DIR/run"
    mkdir -p "$RUN"
    if [ "${1:-}" = map ]; then cp "$E2E_MAP" "$RUN/fmap.dat"; fi
    cd "$RUN" || exit 1
}

# Runs a program in the background, remembering it for cleanup. Its pid is in
# E2E_LAST_PID.
e2e_launch() {
    "$@" &
    E2E_LAST_PID=$!
    E2E_PIDS+=("$E2E_LAST_PID")
}

e2e_alive() { kill -0 "$1" 2>/dev/null; }
e2e_gone() { ! kill -0 "$1" 2>/dev/null; }

# Waits for a child process to end; its exit code is left in E2E_RC. (Not in
# a command substitution: only this shell can wait for its children.)
e2e_wait_exit() {
    local pid=$1 timeout=${2:-$E2E_TIMEOUT}
    e2e_poll "$timeout" e2e_gone "$pid" || e2e_fail "process $pid did not end within ${timeout}s"
    E2E_RC=0
    wait "$pid" || E2E_RC=$?
}

e2e_find_window() { E2E_WINDOW=$(xdotool search --name '^BURNWATCH$' 2>/dev/null | head -n 1); [ -n "$E2E_WINDOW" ]; }

# Waits for the window titled BURNWATCH; sets E2E_WINDOW.
e2e_wait_window() {
    e2e_poll "$E2E_TIMEOUT" e2e_find_window || e2e_fail "no window titled BURNWATCH appeared"
}

# Window position and size on the screen: E2E_WX E2E_WY E2E_WW E2E_WH.
e2e_window_geometry() {
    local X Y WIDTH HEIGHT WINDOW SCREEN
    local geometry
    # SDL may replace the window it first opened: look it up again when the
    # one we know has gone.
    if ! geometry=$(xdotool getwindowgeometry --shell "$E2E_WINDOW" 2>/dev/null); then
        e2e_find_window || return 1
        geometry=$(xdotool getwindowgeometry --shell "$E2E_WINDOW" 2>/dev/null) || return 1
    fi
    eval "$geometry"
    E2E_WX=$X; E2E_WY=$Y; E2E_WW=$WIDTH; E2E_WH=$HEIGHT
}

# The screen point at the centre of surface pixel (x, y): "SX SY".
e2e_surface_to_screen() {
    e2e_window_geometry
    awk -v x="$1" -v y="$2" -v wx="$E2E_WX" -v wy="$E2E_WY" -v w="$E2E_WW" -v h="$E2E_WH" 'BEGIN {
        if (w * 3 > h * 4) { ph = h; pw = int(h * 4 / 3) } else { pw = w; ph = int(w * 3 / 4) }
        px = int((w - pw) / 2); py = int((h - ph) / 2)
        printf "%d %d\n", wx + px + (x + 0.5) * pw / 640, wy + py + (y + 0.5) * ph / 350
    }'
}

e2e_screenshot() { import -window root "$1" 2>/dev/null; }

# Colour of a screen pixel of a screenshot as RRGGBB.
e2e_pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6; }

# Colour of a surface pixel as shown in a screenshot.
e2e_surface_pixel() {
    local p
    p=$(e2e_surface_to_screen "$2" "$3")
    e2e_pixel "$1" ${p% *} ${p#* }
}

# colour_near RRGGBB RRGGBB [tolerance]: each channel within tolerance.
e2e_colour_near() {
    local a=$1 b=$2 tol=${3:-48} i
    [ ${#a} -eq 6 ] && [ ${#b} -eq 6 ] || return 1
    for i in 0 2 4; do
        local d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
        [ ${d#-} -le "$tol" ] || return 1
    done
}

# e2e_click_surface X Y [HOLD_MS]: clicks the left button at a surface pixel
# of the window as a player does, held HOLD_MS or 50-120 ms at random, at
# whatever moment it comes: during a tone or the markers' blink too, after
# which the game takes it.
e2e_click_surface() {
    local p hold=${3:-$((50 + RANDOM % 71))}
    p=$(e2e_surface_to_screen "$1" "$2")
    xdotool mousemove ${p% *} ${p#* } mousedown 1
    sleep "$(printf '0.%03d' "$hold")"
    xdotool mouseup 1
}

# Process CPU time of all its threads, in clock ticks (utime + stime).
e2e_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }


# ---- The game's screens as screenshots show them.
# EGA colours as shown.
BLUE=0000AA; RED=AA0000; CYAN=00AAAA; LIGHTRED=FF5555; LIGHTGREEN=55FF55
LIGHTMAGENTA=FF55FF; YELLOW=FFFF55; WHITE=FFFFFF

# pixels_are X Y RRGGBB[/TOLERANCE] [X Y ...]: a fresh screenshot shows each
# (within 48 a channel unless told). The window is looked up afresh each
# time: the first one found may be replaced by the window the renderer is
# made on.
pixels_are() {
    e2e_find_window || return 1
    e2e_screenshot "$SHOT" || return 1
    while [ $# -ge 3 ]; do
        local want=${3%/*} tolerance=48
        [ "$want" != "$3" ] && tolerance=${3#*/}
        e2e_colour_near "$(e2e_surface_pixel "$SHOT" "$1" "$2")" "$want" "$tolerance" || return 1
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

# The title: the background, a fir at (20, 20), a trunk, the title line's
# first letter, the logo's B.
title_shown() { pixels_are 5 345 000000/8 35 40 00AA00 115 240 AA5500 83 134 $YELLOW 38 100 $LIGHTRED; }
# The main screen after a reset: START button face LIGHTRED with the caption's
# first letter (no leading blank), the panel area plain blue.
start_screen() { pixels_are 16 194 $LIGHTRED 40 300 $BLUE 80 220 $BLUE && has_black 17 196 24 203; }
start_panel() { pixels_are 84 316 $LIGHTMAGENTA 84 250 $RED; }
random_offered() { pixels_are 84 292 "55FFFF"; }
go_offered() { pixels_are 84 280 $LIGHTGREEN; }
# Running: the STOP button in RED; or the fire already burned out, which
# opens the stop panel by itself.
running_look() { pixels_are 16 194 $RED || stop_panel; }
# The wind panel after GO: the direction panel and the running STOP button.
wind_panel() { pixels_are 80 230 $CYAN 62 195 $RED; }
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
# GO, clicked while the markers blink, and the simulation runs.
go_running() {
    e2e_click_surface 40 279
    wait_for "running: the STOP button" running_look
}

# geometry_is "X Y W H": the window stands there, that size.
geometry_is() { e2e_window_geometry && [ "$E2E_WX $E2E_WY $E2E_WW $E2E_WH" = "$1" ]; }
# No window of the program is on the display; before the next run, the last
# run's window has gone from the server.
no_window() { ! e2e_find_window; }
window_gone() { e2e_poll "$E2E_TIMEOUT" no_window || e2e_fail "the last run's window stayed"; }
