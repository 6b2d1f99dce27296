#!/usr/bin/env bash
# The game installed into a DESTDIR (cmake --install, the rules the package
# is made from) and started from
# another folder under a private Xvfb: the title shows, and after it the main
# screen, on the map installed beside the program; the desktop entry is
# valid and names the installed program and icon, the icon is there in each
# size, every program has its manual page, and the entry a file manager opens
# a demo with runs the installed game on that file.
# Usage: install_smoke.sh PATH_TO_BURNWATCH   (its folder is the build folder; exit 77: no Xvfb)
set -u
. "$(dirname "$0")/lib.sh"
e2e_program "$@"
BUILD=$(dirname "$BIN")
e2e_start
STAGE="$E2E_DIR/stage"
DESTDIR="$STAGE" cmake --install "$BUILD" --prefix /usr >"$E2E_DIR/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(tail -5 "$E2E_DIR/install.log")"
e2e_log "installed into $STAGE/usr"
USR="$STAGE/usr"

# What the desktop menu needs.
command -v desktop-file-validate >/dev/null || e2e_fail "desktop-file-validate is not installed (make test installs it)"
ENTRY="$USR/share/applications/burnwatch.desktop"
desktop-file-validate "$ENTRY" || e2e_fail "the desktop entry does not validate"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$ENTRY")
icon_name=$(sed -n 's/^Icon=//p' "$ENTRY")
[ -x "$USR/games/$exec_name" ] || e2e_fail "the desktop entry runs '$exec_name', which is not installed in games/"
for size in 16 22 24 32 48 64 128 256; do
    png="$USR/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
    [ -f "$png" ] || e2e_fail "no $size x $size icon '$icon_name'"
    [ "$(identify -format '%w %h' "$png")" = "$size $size" ] || e2e_fail "$png is not $size x $size"
done
for program in "$USR"/games/* "$USR"/bin/*; do
    name=$(basename "$program")
    ls "$USR"/share/man/man[16]/"$name".[16].gz >/dev/null 2>&1 || e2e_fail "no manual page for $name"
done
gzip -t "$USR"/share/man/man*/*.gz || e2e_fail "a manual page is not a good gzip file"

# The entry a file manager opens a demo with, run as a file manager runs it
# (%f the file's path): on a file that is not a demo, the game says so about
# that file, before any window opens.
PLAY_ENTRY="$USR/share/applications/burnwatch-play.desktop"
desktop-file-validate "$PLAY_ENTRY" || e2e_fail "the demo entry does not validate"
grep -qx 'MimeType=application/x-burnwatch-demo;' "$PLAY_ENTRY" || e2e_fail "the demo entry opens no demos"
printf 'not a demo\n' >"$E2E_DIR/junk.bwd"
exec_line=$(sed -n 's/^Exec=//p' "$PLAY_ENTRY")
read -r -a words <<<"${exec_line//%f/$E2E_DIR/junk.bwd}"
RC=0
PATH="$USR/games:$PATH" "${words[@]}" >"$E2E_DIR/play.out" 2>"$E2E_DIR/play.err" || RC=$?
[ "$RC" -eq 1 ] && [ "$(cat "$E2E_DIR/play.err")" = "burnwatch: demo: $E2E_DIR/junk.bwd: not a BURNWATCH demo" ] ||
    e2e_fail "the demo entry's '$exec_line' on junk.bwd: exit $RC, '$(cat "$E2E_DIR/play.err")'"

# The installed game, started from a folder without a map.
ELSEWHERE="$E2E_DIR/elsewhere"
mkdir -p "$ELSEWHERE"
cd "$ELSEWHERE" || exit 1
e2e_launch "$USR/games/burnwatch" 2>"$E2E_DIR/game.err"
PID=$E2E_LAST_PID
e2e_wait_window
wait_for "the installed game shows its title" title_shown
p=$(e2e_surface_to_screen 320 280)
xdotool mousemove ${p% *} ${p#* }
xdotool key space
wait_for "the main screen, on the map installed in share/games/burnwatch beside the program" start_screen
kill -TERM "$PID"
e2e_wait_exit "$PID"
[ "$E2E_RC" -eq 0 ] || e2e_fail "SIGTERM: exit code $E2E_RC ($(cat "$E2E_DIR/game.err"))"
[ -s "$E2E_DIR/game.err" ] && e2e_fail "stderr: $(cat "$E2E_DIR/game.err")"
e2e_log "PASS"
