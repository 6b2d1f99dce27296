#!/usr/bin/env bash
# Each program's own command line: --help (usage first, exit 0), --version
# ("NAME VERSION", exit 0), and a usage error (one line on stderr, nothing on
# stdout, exit 2). The game answers all three without a display, so it
# cannot have tried to open a window.
# Usage: programs_cli.sh BUILD_DIR
set -u
BUILD=$(readlink -f "${1:?usage: programs_cli.sh BUILD_DIR}")
fail() { echo "programs_cli: FAIL: $*" >&2; exit 1; }
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || fail "no project version in $BUILD/CMakeCache.txt"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-cli.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# run PROGRAM ARGS...: exit code in RC, output in $WORK/out and $WORK/err.
run() {
    RC=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$BUILD/$1" "${@:2}" >"$WORK/out" 2>"$WORK/err" </dev/null || RC=$?
}
check() {  # PROGRAM BAD_ARGS...
    local program=$1; shift
    run "$program" --help
    [ "$RC" -eq 0 ] || fail "$program --help: exit $RC"
    head -n 1 "$WORK/out" | grep -q "^usage: $program" || fail "$program --help: no usage line first: $(head -n 1 "$WORK/out")"
    [ -s "$WORK/err" ] && fail "$program --help wrote on stderr: $(cat "$WORK/err")"
    run "$program" --version
    [ "$RC" -eq 0 ] || fail "$program --version: exit $RC"
    [ "$(cat "$WORK/out")" = "$program $VERSION" ] || fail "$program --version: '$(cat "$WORK/out")'"
    local bad
    for bad in "$@"; do
        run "$program" $bad
        [ "$RC" -eq 2 ] || fail "$program $bad: exit $RC, expected 2 ($(cat "$WORK/err"))"
        [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "$program $bad: stderr is not one line: $(cat "$WORK/err")"
        [ -s "$WORK/out" ] && fail "$program $bad wrote on stdout"
    done
    echo "programs_cli: $program: --help, --version and $# usage errors" >&2
}

check burnwatch --no-such-option "--map" "stray-argument" "--fullscreen=yes"
check burnwatch-screenshots --no-such-option "" "one two" "--map"
check burnwatch-icon --no-such-option "" "one two"
check burnwatch-sim --no-such-option "" "--runs"
check burnwatch-map --no-such-option "" "check"
check mapgen --no-such-option "one"
echo "programs_cli: PASS" >&2
