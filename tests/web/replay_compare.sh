#!/usr/bin/env bash
# The same scripted game on the desktop build's headless machine and on the
# browser build's (WebAssembly under node): the surfaces, tones, console
# lines and pass counts must match byte for byte.
# Usage: replay_compare.sh NATIVE_REPLAY NODE_REPLAY_JS   (run where fmap.dat is)
set -u
NATIVE=${1:-}
NODE_JS=${2:-}
fail() { echo "web replay: FAIL: $*" >&2; exit 1; }
[ -n "$NATIVE" ] && [ -x "$NATIVE" ] ||
    fail "no desktop burnwatch-replay at '$NATIVE' (make web-test builds it and passes its path)"
[ -f "$NODE_JS" ] || fail "no browser-build replay at '$NODE_JS'"
[ -f fmap.dat ] || fail "no fmap.dat in $(pwd)"

DIR=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-replay.XXXXXX")
trap 'rm -rf "$DIR"' EXIT

"$NATIVE" "$DIR/native" || fail "the desktop replay failed (exit $?)"
node "$NODE_JS" "$DIR/web" || fail "the browser-build replay failed under node (exit $?)"

if ! cmp -s "$DIR/native.txt" "$DIR/web.txt"; then
    echo "web replay: first differences (desktop <, browser >):" >&2
    diff "$DIR/native.txt" "$DIR/web.txt" | head -10 >&2
    fail "the two builds disagree"
fi
cmp "$DIR/native.surfaces" "$DIR/web.surfaces" >&2 || fail "the two builds painted different surfaces"
[ -s "$DIR/native.surfaces" ] || fail "no surfaces were written"
echo "web replay: identical: $(grep -c '^[0-9]' "$DIR/native.txt") surface hashes," \
     "$(grep -c '^tone' "$DIR/native.txt") tones, $(( $(stat -c %s "$DIR/native.surfaces") / 224000 )) whole surfaces;" \
     "$(tail -1 "$DIR/native.txt")" >&2
