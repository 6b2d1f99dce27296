#!/bin/bash
# The fuzzers' starting inputs, made into $1/<fuzzer>/: the committed seeds,
# the example scenarios, map inputs built from the shipped map, and every
# input a fuzzer once failed on.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rm -rf "$out"
mkdir -p "$out/map_fuzz" "$out/scenario_fuzz" "$out/cell_image_fuzz"
cp "$here"/seeds/scenario/* "$root"/examples/*.scn "$out/scenario_fuzz/"
cp "$here"/seeds/cell_image/* "$out/cell_image_fuzz/"

# A map input is one control byte (what lies at the path: 0 a regular file,
# 1 a link to it, 2 a FIFO, 3 a folder, 4 a link to nothing; plus 5 x the
# number of read-plan bytes that follow), the plan, then the file.
m=$out/map_fuzz
map() { { printf "$2"; cat; } > "$m/$1"; }
for kind in 0 1 2 3 4; do map "shipped-$kind" "\\x0$kind" < "$root/fmap.dat"; done
# Reads cut to 2048, 1024, 16 and 4080 bytes, one interrupted, one failing.
map shipped-short-reads '\x14\x7f\x3f\x00\xff' < "$root/fmap.dat"
map shipped-read-error '\x0a\x7f\xfe' < "$root/fmap.dat"
map empty '\x00' < /dev/null
map one-byte '\x00' < <(printf 'x')
map one-short '\x00' < <(head -c 37119 "$root/fmap.dat")
map one-long '\x00' < <(cat "$root/fmap.dat"; printf 'x')

# Every input a fuzzer ever failed on (tests/fuzz/found/<fuzzer>/) is one of
# its seeds from then on.
for found in "$here"/found/*/; do
    [ -d "$found" ] || continue
    mkdir -p "$out/$(basename "$found")"
    cp "$found"* "$out/$(basename "$found")/"
done
