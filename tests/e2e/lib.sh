# Shared helpers for the end-to-end scripts: a private Xvfb, waiting for the
# window, screenshots, pixel colours, and the mapping from surface pixels to
# screen points (the same 4:3 picture placement as the window uses).
# Source it, then call e2e_start. Everything started here is stopped on exit.

E2E_TIMEOUT=${E2E_TIMEOUT:-150}   # seconds for any one wait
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

# Starts a private Xvfb and sets DISPLAY; makes E2E_DIR, a scratch directory.
e2e_start() {
    e2e_require
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-e2e.XXXXXX")
    e2e_private_config
    # Xvfb picks a free display itself and tells us which (-displayfd), so
    # scripts that run side by side never share one.
    local fifo="$E2E_DIR/displayfd" n=""
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    read -r -t "$E2E_TIMEOUT" n <"$fifo" || true
    if [ -n "$n" ]; then
        export DISPLAY=":$n"
        if e2e_poll "$E2E_TIMEOUT" e2e_display_up && e2e_alive "$E2E_XVFB_PID"; then
            e2e_log "Xvfb on $DISPLAY"
            return 0
        fi
    fi
    kill -TERM "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    e2e_fail "Xvfb did not start"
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

# Clicks the left button at a surface pixel of the window.
e2e_click_surface() {
    local p
    p=$(e2e_surface_to_screen "$1" "$2")
    xdotool mousemove ${p% *} ${p#* } mousedown 1
    sleep 0.05
    xdotool mouseup 1
}

# e2e_start with another screen: e2e_start_screen 1920x1080x24.
e2e_start_screen() {
    e2e_require
    trap e2e_cleanup EXIT
    trap 'exit 1' INT TERM
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-e2e.XXXXXX")
    e2e_private_config
    local fifo="$E2E_DIR/displayfd" n=""
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$fifo" >"$E2E_DIR/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    read -r -t "$E2E_TIMEOUT" n <"$fifo" || true
    if [ -n "$n" ]; then
        export DISPLAY=":$n"
        E2E_DISPLAY_NUMBER=$n
        if e2e_poll "$E2E_TIMEOUT" e2e_display_up && e2e_alive "$E2E_XVFB_PID"; then
            e2e_log "Xvfb on $DISPLAY ($1)"
            return 0
        fi
    fi
    kill -TERM "$E2E_XVFB_PID" 2>/dev/null
    wait "$E2E_XVFB_PID" 2>/dev/null
    E2E_XVFB_PID=""
    e2e_fail "Xvfb did not start"
}

# Process CPU time of all its threads, in clock ticks (utime + stime).
e2e_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# Presses the left button at a surface pixel of the window and holds it for
# SECONDS: a click the game takes even when it falls while the game takes no
# input for a moment (the marker blink while GO is awaited).
e2e_hold_click_surface() {
    local p
    p=$(e2e_surface_to_screen "$1" "$2")
    xdotool mousemove ${p% *} ${p#* } mousedown 1
    sleep "$3"
    xdotool mouseup 1
}
