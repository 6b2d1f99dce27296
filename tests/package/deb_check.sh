#!/usr/bin/env bash
# The Debian package, built as `make package` builds it (its own folder for
# /usr, Debian's hardening flags): its control fields (the version set in
# CMakeLists.txt with the Debian revision, the maintainer set there, a
# Depends line that names the package of every library the programs load),
# its contents (the game in /usr/games, the tools in /usr/bin, the data in
# /usr/share/games/burnwatch, the desktop files, bash completion, the manual
# pages, the copyright file and the changelog; no developer tool, no test
# program), hardened and stripped binaries, and what lintian and the
# AppStream validator say of it.
# The package is taken apart with dpkg-deb -x rather than installed with
# dpkg: the tests run on the same machine as other builds, whose /usr they
# must not change (the installed layout is played under Xvfb by
# tests/e2e/install_smoke.sh, from the same install rules).
# Usage: deb_check.sh BUILD_DIR
set -u
BUILD=$(readlink -f "${1:?usage: deb_check.sh BUILD_DIR}")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "deb_check: FAIL: $*" >&2; exit 1; }
log() { echo "deb_check: $*" >&2; }
for tool in cmake cpack dpkg-deb dpkg-shlibdeps dpkg-buildflags file objdump readelf ldd lintian appstreamcli \
    desktop-file-validate update-mime-database; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (make test installs it)"
done
WORK=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-deb.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
MAINTAINER=$(sed -n 's/^BURNWATCH_MAINTAINER:STRING=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || fail "no project version in $BUILD/CMakeCache.txt"
[ -n "$MAINTAINER" ] || fail "no BURNWATCH_MAINTAINER in $BUILD/CMakeCache.txt"
ARCH=$(dpkg --print-architecture)

# The package's own build folder, kept inside the build folder so that a
# second run builds only what changed.
PKG_BUILD="$BUILD/deb-check"
{ cmake -S "$ROOT" -B "$PKG_BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBURNWATCH_PACKAGE=ON &&
    cmake --build "$PKG_BUILD" -j 4 && (cd "$PKG_BUILD" && cpack -G DEB -B "$WORK/out"); } >"$WORK/build.log" 2>&1 ||
    fail "the package build failed: $(grep -v '^\[' "$WORK/build.log" | tail -n 20)"
DEB="$WORK/out/burnwatch_${VERSION}-1_${ARCH}.deb"
[ -f "$DEB" ] || fail "no $DEB: $(ls "$WORK/out")"
log "built $(basename "$DEB")"

# ---- Control fields.
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = burnwatch ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION-1" ] || fail "Version: $(field Version), the build says $VERSION (revision 1)"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Maintainer)" = "$MAINTAINER" ] || fail "Maintainer: '$(field Maintainer)', CMakeLists.txt sets '$MAINTAINER'"
DEPENDS=$(field Depends)
log "Depends: $DEPENDS"
depends_on() { tr ',' '\n' <<<"$DEPENDS" | sed 's/^ *//; s/ .*//' | grep -qx "$1"; }
case "$DEPENDS" in *-dev*) fail "Depends names a development package: $DEPENDS" ;; esac

dpkg-deb -x "$DEB" "$WORK/root"
USR="$WORK/root/usr"
PROGRAMS="games/burnwatch bin/burnwatch-sim bin/burnwatch-map bin/burnwatch-mapgen"
# Every library a program loads comes from a package the Depends line names.
for program in $PROGRAMS; do
    ldd "$USR/$program" >"$WORK/ldd" 2>&1 || fail "ldd $program: $(cat "$WORK/ldd")"
    for lib in $(objdump -p "$USR/$program" | awk '$1 == "NEEDED" { print $2 }'); do
        # ldd names the dynamic loader by its path alone.
        path=$(awk -v l="$lib" '($1 == l && $2 == "=>") { print $3; exit } $1 ~ ("/" l "$") { print $1; exit }' "$WORK/ldd")
        [ -n "$path" ] || fail "$program needs $lib, which this machine does not have"
        owner=""
        # dpkg may know the file by its link, its target, or with or without
        # the /usr of a merged /usr.
        for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)
            [ -n "$owner" ] && break
        done
        [ -n "$owner" ] || fail "no package owns $path ($lib)"
        depends_on "$owner" || fail "$program needs $lib from $owner, which Depends does not name"
    done
done
depends_on libsdl2-2.0-0 || fail "Depends does not name SDL2"

# ---- Contents.
dpkg-deb -c "$DEB" | awk '{ print $1, $6 }' >"$WORK/contents"
has() { grep -qxFe "$1 ./$2" "$WORK/contents" || fail "the package has no $2 ($1)"; }
hasnt() { grep -q "$1" "$WORK/contents" && fail "the package carries $1: $(grep "$1" "$WORK/contents")"; }
for program in $PROGRAMS; do has -rwxr-xr-x "usr/$program"; done
for program in burnwatch-screenshots _tests burnwatch_bench burnwatch-icon burnwatch-replay /mapgen; do
    hasnt "$program"
done
# The game, the three tools, and the Slurm example script beside the example
# scenarios (it runs as it stands).
has -rwxr-xr-x usr/share/games/burnwatch/examples/burn-probability.sbatch
[ "$(grep -c '^-rwx' "$WORK/contents")" -eq 5 ] || fail "programs other than the game, the three tools and the Slurm example: $(grep '^-rwx' "$WORK/contents")"
has -rw-r--r-- usr/share/games/burnwatch/fmap.dat
cmp -s "$USR/share/games/burnwatch/fmap.dat" "$ROOT/fmap.dat" || fail "the packaged map is not the shipped fmap.dat"
for scenario in "$ROOT"/examples/*.scn; do has -rw-r--r-- "usr/share/games/burnwatch/examples/$(basename "$scenario")"; done
for size in 16 22 24 32 48 64 128 256; do has -rw-r--r-- "usr/share/icons/hicolor/${size}x${size}/apps/burnwatch.png"; done
has -rw-r--r-- usr/share/man/man6/burnwatch.6.gz
for page in burnwatch-sim burnwatch-map burnwatch-mapgen; do
    has -rw-r--r-- "usr/share/man/man1/$page.1.gz"
    has -rw-r--r-- "usr/share/bash-completion/completions/$page"
done
has -rw-r--r-- usr/share/bash-completion/completions/burnwatch
for doc in README.md docs/scenarios.md docs/screens/title.png copyright changelog.Debian.gz changelog.gz; do
    has -rw-r--r-- "usr/share/doc/burnwatch/$doc"
done
outside=$(awk '{ print $2 }' "$WORK/contents" | grep -v '^\./usr/' | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"

# ---- Stripped and hardened: PIE, bindnow (and relro), the stack protector
# and fortified string and print functions, as dpkg-buildflags asks.
for program in $PROGRAMS; do
    path="$USR/$program"
    file "$path" | grep -q ', stripped' || fail "$program is not stripped"
    file "$path" | grep -q 'pie executable' || fail "$program is not a position-independent executable: $(file -b "$path")"
    readelf -d "$path" | grep -Eq '\((BIND_NOW|FLAGS_1)\).*NOW' || fail "$program is not linked with -z now"
    readelf -lW "$path" | grep -q GNU_RELRO || fail "$program has no RELRO segment"
    symbols=$(objdump -T "$path")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program is not built with the stack protector"
    grep -E '__[a-z0-9_]+_chk\b' <<<"$symbols" | grep -vq '__stack_chk' || fail "$program calls no fortified function (-D_FORTIFY_SOURCE)"
done

# ---- The copyright file (machine-readable) and the changelog.
COPYRIGHT="$USR/share/doc/burnwatch/copyright"
head -n 1 "$COPYRIGHT" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format: $(head -n 1 "$COPYRIGHT")"
grep -qx 'Copyright: 2026 the BURNWATCH developers' "$COPYRIGHT" || fail "the copyright file names no copyright holder"
grep -qx 'License: Expat' "$COPYRIGHT" || fail "the copyright file has no Expat (MIT) licence"
for linked in 'SDL2 (libsdl2-2.0-0), by the game: the zlib licence' 'the libpng licence' 'giflib (libgif7), by burnwatch-sim: the MIT licence'; do
    grep -qF "$linked" "$COPYRIGHT" || fail "the copyright file does not name '$linked'"
done
# The licence text is LICENSE's, word for word.
diff <(tac "$COPYRIGHT" | sed '/^License: Expat$/q' | tac | tail -n +2 | sed 's/^ //; s/^\.$//' | tr -s ' \n' ' ') \
    <(sed -n '/^Permission/,$p' "$ROOT/LICENSE" | tr -s ' \n' ' ') >/dev/null ||
    fail "the copyright file's licence text differs from LICENSE"
CHANGELOG="$USR/share/doc/burnwatch/changelog.Debian.gz"
# gzip -9n: no name and no time stamp in the header (bytes 4..7 zero).
[ "$(od -An -tx1 -j3 -N5 "$CHANGELOG" | tr -d ' ')" = 0000000000 ] || fail "changelog.Debian.gz keeps a name or a time stamp (gzip -n)"
gzip -dc "$CHANGELOG" | head -n 1 | grep -qx "burnwatch ($VERSION-1) unstable; urgency=medium" ||
    fail "the changelog's first entry is not this version: $(gzip -dc "$CHANGELOG" | head -n 1)"
[ "$(gzip -dc "$CHANGELOG" | grep -c '^burnwatch (')" -eq "$(grep -c '^## [0-9]' "$ROOT/NEWS.md")" ] ||
    fail "the changelog does not have one entry per version of NEWS.md"

# ---- The desktop: both entries, the AppStream metadata, the demo's MIME type.
for entry in burnwatch burnwatch-play; do
    desktop-file-validate "$USR/share/applications/$entry.desktop" || fail "$entry.desktop does not validate"
done
grep -qx 'Exec=burnwatch --play %f' "$USR/share/applications/burnwatch-play.desktop" || fail "no entry opens a demo with burnwatch --play %f"
grep -qx 'MimeType=application/x-burnwatch-demo;' "$USR/share/applications/burnwatch-play.desktop" || fail "the demo entry names no MIME type"
METAINFO=$(ls "$USR"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$METAINFO" >"$WORK/appstream" 2>&1 || fail "appstreamcli: $(cat "$WORK/appstream")"
log "appstreamcli: $(tail -n 1 "$WORK/appstream")"
grep -q '<image>.*/docs/screens/[a-z-]*\.png</image>' "$METAINFO" || fail "the metainfo shows no screenshot from docs/screens"
screen=$(sed -n 's|.*<image>.*/\(docs/screens/[a-z-]*\.png\)</image>.*|\1|p' "$METAINFO")
[ -f "$ROOT/$screen" ] || fail "the metainfo's screenshot $screen is not in the tree"
mkdir -p "$WORK/mime/packages"
cp "$USR/share/mime/packages/burnwatch.xml" "$WORK/mime/packages/"
XDG_DATA_DIRS="$WORK" update-mime-database "$WORK/mime" 2>"$WORK/mime.err" && [ ! -s "$WORK/mime.err" ] || fail "update-mime-database: $(cat "$WORK/mime.err")"
grep -q 'application/x-burnwatch-demo:\*\.bwd' "$WORK/mime/globs2" || fail "*.bwd is not a demo in the MIME database"
grep -q 'application/x-burnwatch-demo' "$WORK/mime/magic" || fail "the demo's MIME type has no magic"
# The magic is the demo's first eight bytes, as the demo writer has them.
magic_c=$(sed -n 's/.*DEMO_MAGIC\[8\] = {\(.*\)};.*/\1/p' "$ROOT/src/platform/demo/demo_format.h")
printf "$(sed "s/'\(.\)'/\1/g; s/0x\([0-9A-Fa-f][0-9A-Fa-f]\)/\\\\x\1/g; s/, //g" <<<"$magic_c")" >"$WORK/magic.want"
printf '%b' "$(sed -n 's/.*<match type="string" offset="0" value="\([^"]*\)".*/\1/p' "$USR/share/mime/packages/burnwatch.xml")" \
    >"$WORK/magic.got"
[ "$(wc -c <"$WORK/magic.want")" -eq 8 ] && cmp -s "$WORK/magic.want" "$WORK/magic.got" ||
    fail "the MIME magic ($(od -An -c "$WORK/magic.got")) is not the demo's ($(od -An -c "$WORK/magic.want"))"

# ---- Bash completion, from the installed script: each program's options
# after "-", a demo after --play, the subcommands.
complete_words() {  # LINE...: the words completed for the last one
    bash --norc --noprofile -c '
        . "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        complete -p "${COMP_WORDS[0]}" >/dev/null 2>&1 || exit 3
        _burnwatch
        printf "%s\n" "${COMPREPLY[@]}"' _ "$USR/share/bash-completion/completions/$1" "$@"
}
(
    cd "$WORK" && : >demo.bwd && : >notes.txt
    for c in "burnwatch --pl|--play" "burnwatch -|--fullscreen" "burnwatch --play de|demo.bwd" \
        "burnwatch-sim --rep|--replay" "burnwatch-sim me|merge" "burnwatch-map |check" "burnwatch-mapgen --v|--version"; do
        words=${c%|*}
        want=${c#*|}
        [ "${words: -1}" = " " ] && set -- $words "" || set -- $words
        got=$(complete_words "$@") || fail "completion for $1 is not set up by its installed script"
        grep -qxF -e "$want" <<<"$got" || fail "completing '$words' does not offer $want: $(tr '\n' ' ' <<<"$got")"
    done
    got=$(complete_words burnwatch --play "")
    grep -qx notes.txt <<<"$got" && fail "after --play, completion offers files that are not demos"
    exit 0
) || exit 1

# ---- lintian: no error, no warning; its info lines are shown.
lintian --pedantic -E -I --tag-display-limit 0 "$DEB" >"$WORK/lintian" 2>&1
grep -v '^running with root privileges' "$WORK/lintian" >"$WORK/lintian.tags" || true
if grep -q '^[EW]:' "$WORK/lintian.tags"; then fail "lintian: $(grep '^[EW]:' "$WORK/lintian.tags")"; fi
sed 's/^/deb_check: lintian: /' "$WORK/lintian.tags" >&2
log "contents: $(wc -l <"$WORK/contents") entries under /usr"
log "PASS"
