#!/usr/bin/env bash
# The Debian package as CPack builds it from a build folder: its control
# fields (the version set in CMakeLists.txt, and a Depends line that names the
# package of every library the programs load), and its contents (the game,
# the tools, the map, the desktop entry, the icons, the manual pages and the
# docs under /usr; no test programs; binaries stripped).
# Usage: deb_check.sh BUILD_DIR
set -u
BUILD=$(readlink -f "${1:?usage: deb_check.sh BUILD_DIR}")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "deb_check: FAIL: $*" >&2; exit 1; }
log() { echo "deb_check: $*" >&2; }
for tool in cpack dpkg-deb dpkg-shlibdeps file objdump ldd; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (make test installs it)"
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-deb.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || fail "no project version in $BUILD/CMakeCache.txt"
ARCH=$(dpkg --print-architecture)
(cd "$BUILD" && cpack -G DEB -B "$WORK/out" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr) >"$WORK/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -5 "$WORK/cpack.log")"
DEB="$WORK/out/burnwatch_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || fail "no $DEB: $(ls "$WORK/out")"
log "built $(basename "$DEB")"

# Control fields.
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = burnwatch ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), the build says $VERSION"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
DEPENDS=$(field Depends)
log "Depends: $DEPENDS"
depends_on() { tr ',' '\n' <<<"$DEPENDS" | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
case "$DEPENDS" in *-dev*) fail "Depends names a development package: $DEPENDS" ;; esac

dpkg-deb -x "$DEB" "$WORK/root"
# Every library a program loads comes from a package the Depends line names.
for program in "$WORK"/root/usr/bin/*; do
    ldd "$program" >"$WORK/ldd" 2>&1 || fail "ldd $(basename "$program"): $(cat "$WORK/ldd")"
    for lib in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
        path=$(awk -v l="$lib" '$1 == l && $2 == "=>" { print $3; exit }' "$WORK/ldd")
        [ -n "$path" ] || fail "$(basename "$program") needs $lib, which this machine does not have"
        owner=""
        # dpkg may know the file by its link, its target, or with or without
        # the /usr of a merged /usr.
        for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)
            [ -n "$owner" ] && break
        done
        [ -n "$owner" ] || fail "no package owns $path ($lib)"
        depends_on "$owner" || fail "$(basename "$program") needs $lib from $owner, which Depends does not name"
    done
done
depends_on libsdl2-2.0-0 || fail "Depends does not name SDL2"

# Contents.
dpkg-deb -c "$DEB" | awk '{ print $1, $6 }' >"$WORK/contents"
has() { grep -qxFe "$1 ./$2" "$WORK/contents" || fail "the package has no $2 ($1)"; }
for program in burnwatch burnwatch-sim burnwatch-map burnwatch-mapgen burnwatch-screenshots; do
    has -rwxr-xr-x "usr/bin/$program"
    file "$WORK/root/usr/bin/$program" | grep -q ', stripped' || fail "usr/bin/$program is not stripped"
done
has -rw-r--r-- usr/share/burnwatch/fmap.dat
cmp -s "$WORK/root/usr/share/burnwatch/fmap.dat" "$ROOT/fmap.dat" || fail "the packaged map is not the shipped fmap.dat"
for scenario in "$ROOT"/examples/*.scn; do has -rw-r--r-- "usr/share/burnwatch/examples/$(basename "$scenario")"; done
has -rw-r--r-- usr/share/applications/burnwatch.desktop
for size in 16 22 24 32 48 64 128 256; do has -rw-r--r-- "usr/share/icons/hicolor/${size}x${size}/apps/burnwatch.png"; done
has -rw-r--r-- usr/share/man/man6/burnwatch.6.gz
for page in burnwatch-sim burnwatch-map burnwatch-mapgen burnwatch-screenshots; do
    has -rw-r--r-- "usr/share/man/man1/$page.1.gz"
done
has -rw-r--r-- usr/share/doc/burnwatch/README.md
has -rw-r--r-- usr/share/doc/burnwatch/docs/scenarios.md
has -rw-r--r-- usr/share/doc/burnwatch/docs/screens/title.png
outside=$(awk '{ print $2 }' "$WORK/contents" | grep -v '^\./usr/' | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
for stray in burnwatch_tests burnwatch_bench burnwatch-icon mapgen; do
    grep -q "/$stray\$" "$WORK/contents" && fail "the package carries $stray"
done
log "contents: $(wc -l <"$WORK/contents") entries under /usr"
log "PASS"
