#!/usr/bin/env bash
# The layers as the build enforces them: each library compiles with its own
# include view (build/include_roots/LIBRARY.flags): the source tree behind
# the library's wall, which holds a stand-in that stops the build for every
# header not of the layers below it. Every row below includes one header in
# one library's view: "below" rows must compile, "wrong" rows must stop at
# the wall, which names the header and the library.
# Usage: wrong_way.sh CXX INCLUDE_ROOTS_DIR
set -u
CXX=${1:?usage: wrong_way.sh CXX INCLUDE_ROOTS_DIR}
ROOTS=${2:?usage: wrong_way.sh CXX INCLUDE_ROOTS_DIR}
failures=0

check() {  # LIBRARY below|wrong HEADER
    local library=$1 expect=$2 header=$3 flags out rc=0
    flags=$(cat "$ROOTS/$library.flags") || { echo "FAIL: no include view for $library"; return; }
    # shellcheck disable=SC2086
    out=$(printf '#include "%s"\n' "$header" | "$CXX" -std=c++20 -fsyntax-only $flags -x c++ - 2>&1) || rc=$?
    if [ "$expect" = below ] && [ "$rc" -ne 0 ]; then
        echo "FAIL: $library cannot include $header, which lies below it:"; echo "$out" | head -n 5
    elif [ "$expect" = wrong ] && { [ "$rc" -eq 0 ] || ! grep -q "$header is not below $library: a wrong-way include" <<<"$out"; }; then
        echo "FAIL: $library includes $header, which does not lie below it (exit $rc):"; echo "$out" | head -n 5
    else
        echo "ok: $library $expect $header"
    fi
}

# The rows run side by side, each into a report of its own, read in order.
REPORTS=$(mktemp -d)
trap 'rm -rf "$REPORTS"' EXIT
rows=0
while read -r library expect header; do
    [ -n "$library" ] && [ "${library:0:1}" != "#" ] || continue
    rows=$((rows + 1))
    check "$library" "$expect" "$header" >"$REPORTS/row$rows" &
done <<'ROWS'
# The interface and what the backends share know nothing above them.
burnwatch_platform   below platform/scaler.h
burnwatch_platform   wrong ui/surface.h
burnwatch_platform   wrong platform/headless/headless_platform.h
burnwatch_platform   wrong platform/sdl/sdl_platform.h
# Backends: the interface only, never each other or the game.
burnwatch_headless   below platform/pointer_latch.h
burnwatch_headless   wrong platform/sdl/sdl_platform.h
burnwatch_headless   wrong ui/mouse.h
burnwatch_sdl        below platform/surface_presenter.h
burnwatch_sdl        wrong platform/headless/headless_platform.h
burnwatch_sdl        wrong game/game.h
burnwatch_demo       below platform/platform.h
burnwatch_demo       wrong shell/game_loop.h
burnwatch_web_parts  below platform/letterbox.h
burnwatch_web_parts  wrong ui/surface.h
burnwatch_web_parts  wrong platform/sdl/sdl_platform.h
burnwatch_web_parts  wrong shell/game_loop.h
# The page's part of the shell stands on the game and the web machine.
burnwatch_page       below game/panel_layout.h
burnwatch_page       below platform/web/touch.h
burnwatch_page       wrong platform/sdl/sdl_platform.h
# ui takes the surface, the mouse and the machine, never the game.
burnwatch_ui         below platform/palette.h
burnwatch_ui         wrong game/game.h
burnwatch_ui         wrong state/sim_state.h
burnwatch_ui         wrong platform/headless/headless_platform.h
# state is plain data.
burnwatch_state      below state/unit_table.h
burnwatch_state      wrong ui/surface.h
burnwatch_state      wrong game/game.h
# The game modules stand on state and ui, never on the shell or a backend.
burnwatch_game       below ui/ui_context.h
burnwatch_game       below state/fire_point_table.h
burnwatch_game       below units/orders.h
burnwatch_game       wrong shell/dispatch.h
# A panel asks the shell for a new simulation (ShellState::request); it
# cannot start one itself.
burnwatch_game       wrong shell/reset.h
burnwatch_shell      below dialogs/main_buttons.h
burnwatch_game       wrong platform/sdl/sdl_platform.h
burnwatch_game       wrong platform/headless/headless_platform.h
burnwatch_game       wrong tools/common/png_encode.h
# The shell drives the game on whatever machine it is given.
burnwatch_shell      below game/panel_layout.h
burnwatch_shell      wrong platform/sdl/sdl_platform.h
burnwatch_shell      wrong platform/headless/headless_platform.h
# The tools' common code works on pictures and maps, never on the running game.
burnwatch_tools      below map/terrain.h
burnwatch_tools      wrong shell/reset.h
burnwatch_tools      wrong platform/headless/headless_platform.h
ROWS
wait
for ((i = 1; i <= rows; i++)); do
    cat "$REPORTS/row$i"
    failures=$((failures + $(grep -c '^FAIL' "$REPORTS/row$i")))
done

# Every file of the machine layer, whatever builds it: its own includes
# compile in the view of its folder's library (for the page's backend, the
# library of its plain parts, which owns all of its headers), so a backend
# file that includes the shell or the game is caught also where it is not
# built here (the page's files need emscripten).
SRC=$(cd "$(dirname "$0")/../../src" && pwd)
checkFile() {  # PATH FILE...: the includes of FILE... in the view of PATH's folder's library
    local file=$1 folder library flags includes out name
    shift
    name=${file#"$SRC"/}
    name=${name%/.}
    folder=$(basename "$(dirname "$file")")
    case $folder in
        platform) library=burnwatch_platform ;;
        web) library=burnwatch_web_parts ;;
        *) library=burnwatch_$folder ;;
    esac
    flags=$(cat "$ROOTS/$library.flags" 2>/dev/null) || { echo "FAIL: no include view for $library ($name)"; return; }
    includes=$(grep -hE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$@") || return 0
    # shellcheck disable=SC2086
    if out=$(printf '%s\n' "$includes" | "$CXX" -std=c++20 -fsyntax-only $flags -x c++ - 2>&1); then
        echo "ok: $name includes only what $library may"
    else
        echo "FAIL: $name includes what $library may not:"; echo "$out" | grep -m 3 "error"
    fi
}
# The files are checked a folder at a time (every include of the folder's
# files in one compile); only a folder that fails is checked file by file, so
# that the failure names its file.
declare -A FOLDER_FILES
for file in "$SRC"/platform/*.h "$SRC"/platform/*.cpp "$SRC"/platform/*/*.h "$SRC"/platform/*/*.cpp; do
    [ -e "$file" ] || continue
    folder=$(dirname "$file")
    FOLDER_FILES[$folder]+="$file "
done
FOLDERS=$(printf '%s\n' "${!FOLDER_FILES[@]}" | sort)
# The folders' compiles run side by side too.
n=0
for folder in $FOLDERS; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    checkFile "$folder/." ${FOLDER_FILES[$folder]} >"$REPORTS/$n" &
done
wait
n=0
for folder in $FOLDERS; do
    n=$((n + 1))
    if grep -q '^FAIL' "$REPORTS/$n"; then
        for file in ${FOLDER_FILES[$folder]}; do
            report=$(checkFile "$file" "$file")
            echo "$report"
            failures=$((failures + $(grep -c '^FAIL' <<<"$report")))
        done
    else
        cat "$REPORTS/$n"
    fi
done

[ "$failures" -eq 0 ] || { echo "$failures of the layer checks failed"; exit 1; }
echo "every layer sees exactly the layers below it"
