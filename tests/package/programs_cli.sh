#!/usr/bin/env bash
# One table of conventions that every program's command line keeps:
#   --help and -h       the usage first, on stdout, exit 0, nothing on stderr;
#                       the installed programs name their manual and the
#                       installed guides' folder
#   --version and -V    "NAME VERSION" (the name it is installed under), exit 0
#   >/dev/full          --help and --version that cannot be written: exit 1,
#                       one line on stderr that starts with the name
#   usage errors        one line on stderr that starts with the name, nothing
#                       on stdout, exit 2
#   --opt=value         the same answer as --opt value
# The game answers all of it without a display, so it cannot have tried to
# open a window.
# Usage: programs_cli.sh BUILD_DIR
set -u
BUILD=$(readlink -f "${1:?usage: programs_cli.sh BUILD_DIR}")
fail() { echo "programs_cli: FAIL: $*" >&2; exit 1; }
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
DOCDIR=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$BUILD/CMakeCache.txt")/share/doc/burnwatch
[ -n "$VERSION" ] || fail "no project version in $BUILD/CMakeCache.txt"
[ -e /dev/full ] || fail "no /dev/full on this machine"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-cli.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

# run FILE ARGS...: exit code in RC, output in $WORK/out and $WORK/err.
run() {
    RC=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$BUILD/$1" "${@:2}" >"$WORK/out" 2>"$WORK/err" </dev/null || RC=$?
}
one_line_from() {  # NAME WHAT: stderr is one line that starts with "NAME: "
    [ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "$2: stderr is not one line: $(cat "$WORK/err")"
    grep -q "^$1: " "$WORK/err" || fail "$2: the message does not start with '$1: ': $(cat "$WORK/err")"
}

# check FILE NAME MAN_SECTION SAME_A SAME_B BAD_ARGS...
#   FILE is the program in the build folder, NAME the name it is installed
#   under, MAN_SECTION its manual's section (- for a developer's tool, which
#   is not installed); SAME_A and SAME_B are two spellings, "--opt=value" and
#   "--opt value", that must give the same answer (- where the program has
#   no option with a value); each BAD_ARGS is a usage error, split at blanks.
check() {
    local file=$1 name=$2 section=$3 same_a=$4 same_b=$5
    shift 5
    local opt
    for opt in --help -h; do
        run "$file" $opt
        [ "$RC" -eq 0 ] || fail "$name $opt: exit $RC"
        head -n 1 "$WORK/out" | grep -q "^usage: $name" || fail "$name $opt: no usage line first: $(head -n 1 "$WORK/out")"
        [ -s "$WORK/err" ] && fail "$name $opt wrote on stderr: $(cat "$WORK/err")"
    done
    if [ "$section" != - ]; then
        grep -qF "man $section $name" "$WORK/out" || fail "$name --help does not name its manual (man $section $name)"
        grep -qF "$DOCDIR/docs/" "$WORK/out" || fail "$name --help does not name the installed guides ($DOCDIR/docs/)"
    fi
    for opt in --version -V; do
        run "$file" $opt
        [ "$RC" -eq 0 ] || fail "$name $opt: exit $RC"
        [ "$(cat "$WORK/out")" = "$name $VERSION" ] || fail "$name $opt: '$(cat "$WORK/out")'"
    done
    for opt in --help --version; do
        RC=0
        env -u DISPLAY "$BUILD/$file" $opt >/dev/full 2>"$WORK/err" || RC=$?
        [ "$RC" -eq 1 ] || fail "$name $opt >/dev/full: exit $RC, expected 1"
        one_line_from "$name" "$name $opt >/dev/full"
    done
    local bad
    for bad in "$@"; do
        run "$file" $bad
        [ "$RC" -eq 2 ] || fail "$name $bad: exit $RC, expected 2 ($(cat "$WORK/err"))"
        one_line_from "$name" "$name $bad"
        [ -s "$WORK/out" ] && fail "$name $bad wrote on stdout"
    done
    if [ "$same_a" != - ]; then
        run "$file" $same_a
        local rc_a=$RC err_a
        err_a=$(cat "$WORK/err")
        run "$file" $same_b
        [ "$RC" -eq "$rc_a" ] && [ "$(cat "$WORK/err")" = "$err_a" ] ||
            fail "$name: '$same_a' (exit $rc_a: $err_a) and '$same_b' (exit $RC: $(cat "$WORK/err")) differ"
        [ -n "$err_a" ] || fail "$name: '$same_a' says nothing, so the table shows nothing of how it was read"
    fi
    echo "programs_cli: $name: --help, -h, --version, -V, unwritable output, $# usage errors, '$same_a'" >&2
}

# Each --opt=value case reaches the option's value: a map that is not there,
# a count out of range, a file that cannot be read.
check burnwatch burnwatch 6 "--map=none.dat" "--map none.dat" \
    --no-such-option "--map" "stray-argument" "--fullscreen=yes" "--speed=0 --play d.bwd"
check burnwatch-sim burnwatch-sim 1 "x.scn --runs=0" "x.scn --runs 0" \
    --no-such-option "" "--runs" "x.scn --quiet=yes"
check burnwatch-map burnwatch-map 1 "to-png none.dat out.png --cells=c.png" "to-png none.dat out.png --cells c.png" \
    --no-such-option "" "check" "to-png a.dat b.png --aspect="
check mapgen burnwatch-mapgen 1 - - --no-such-option "one"
check burnwatch-screenshots burnwatch-screenshots - "--map=none.dat out" "--map none.dat out" \
    --no-such-option "" "one two" "--map"
check burnwatch-icon burnwatch-icon - - - --no-such-option "" "one two three" "one --two"

# burnwatch-screenshots into a folder that is not there: one line saying so.
run burnwatch-screenshots "$WORK/no-such-folder"
[ "$RC" -eq 1 ] || fail "burnwatch-screenshots into a missing folder: exit $RC"
one_line_from burnwatch-screenshots "burnwatch-screenshots into a missing folder"
grep -q "no such folder" "$WORK/err" || fail "burnwatch-screenshots does not say the folder is missing: $(cat "$WORK/err")"
echo "programs_cli: PASS" >&2
