#!/usr/bin/env bash
# The real program under a private Xvfb: the arrow is where the mouse is and
# the rubber band lies over the map.
# 1. The pointer is held in the command panel: the mouse dragged far over the
#    map is put back at the panel's edge, so that moving it back moves the
#    arrow at once.
# 2. A crew's GO SECTOR prompt: the yellow band shows from the crew to the
#    arrow over the map, and is gone once the target is clicked.
# Usage: world_smoke.sh PATH_TO_BURNWATCH   (exit 77: skipped, no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
e2e_start
e2e_run_dir map

# The machine's pointer, in screen points: "X Y".
mouse_at() { xdotool getmouselocation 2>/dev/null | sed -E 's/x:([0-9]+) y:([0-9]+).*/\1 \2/'; }
# The machine's pointer lies within a few points of surface pixel (X, Y).
mouse_near() {
    local want got
    want=$(e2e_surface_to_screen "$1" "$2")
    got=$(mouse_at)
    local dx=$(( ${got% *} - ${want% *} )) dy=$(( ${got#* } - ${want#* } ))
    [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ]
}
# A pixel of the band from crew 2 (258-250) to (200, 300), and what it shows
# with no band over it.
BAND_X=229; BAND_Y=275
pixel_now() { e2e_screenshot "$SHOT" && e2e_surface_pixel "$SHOT" $BAND_X $BAND_Y; }

e2e_launch "$BIN" 2>"$E2E_DIR/run.err"
PID=$E2E_LAST_PID
to_go_offered
go_running

# 1. Held in the panel (x 0..86): the mouse dragged to the map comes back.
p=$(e2e_surface_to_screen 400 120)
xdotool mousemove ${p% *} ${p#* }
e2e_poll "$E2E_TIMEOUT" mouse_near 86 120 || e2e_fail "the mouse stayed over the map at $(mouse_at) while the arrow is held in the panel"
e2e_log "the mouse follows the arrow to the panel's edge"

# 2. CREW 2, GO SECTOR, the arrow over open ground: the band shows.
e2e_click_surface 40 45
wait_for "the crew panel" crew_panel
e2e_click_surface 40 294
GROUND=$(pixel_now)
band_shown() { local c; c=$(pixel_now) && [ -n "$c" ] && ! e2e_colour_near "$c" "$GROUND" 8; }
band_gone() { local c; c=$(pixel_now) && e2e_colour_near "$c" "$GROUND" 8; }
p=$(e2e_surface_to_screen 200 300)
xdotool mousemove ${p% *} ${p#* }
wait_for "the band from crew 2 to the arrow" band_shown
e2e_click_surface 200 300
wait_for "the band is gone after the target click" band_gone
e2e_alive "$PID" || e2e_fail "the program ended during the game"
kill -TERM "$PID"
e2e_wait_exit "$PID"; rc=$E2E_RC
[ "$rc" -eq 0 ] || e2e_fail "SIGTERM: exit code $rc, expected 0"
e2e_log "PASS"
