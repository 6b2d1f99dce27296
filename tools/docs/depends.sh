#!/bin/bash
# The Debian packages whose shared libraries the installed programs link, as
# the README lists them: `libc6`, `libgcc-s1`, ... (what dpkg-shlibdeps puts
# on the package's Depends line, read here from the programs of a build
# folder without building the package):
#
#   tools/docs/depends.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: tools/docs/depends.sh BUILD_DIR}
programs=("$build"/burnwatch "$build"/burnwatch-sim "$build"/burnwatch-map "$build"/burnwatch-screenshots "$build"/mapgen)
objdump -p "${programs[@]}" | awk '/^ *NEEDED/ { print $2 }' | sort -u | while read -r lib; do
    path=$(ldconfig -p </dev/null | awk -v l="$lib" '$1 == l && /x86-64|x86_64|64bit/ { if (!found) print $NF; found = 1 }')
    [ -n "$path" ] || path=$(ldconfig -p </dev/null | awk -v l="$lib" '$1 == l { if (!found) print $NF; found = 1 }')
    [ -n "$path" ] || { echo "depends.sh: $lib is not a library ldconfig knows" >&2; exit 1; }
    real=$(realpath "$path")
    # The packages list a library under /lib or /usr/lib, either way round.
    dpkg -S "$real" </dev/null 2>/dev/null || dpkg -S "${real#/usr}" </dev/null 2>/dev/null ||
        dpkg -S "/usr$real" </dev/null 2>/dev/null ||
        { echo "depends.sh: no package holds $real" >&2; exit 1; }
done | cut -d: -f1 | sort -u | sed 's/.*/`&`/' | paste -sd, - | sed 's/,/, /g'
