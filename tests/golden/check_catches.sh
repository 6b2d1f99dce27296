#!/bin/bash
# The docs check fails, naming the doc and the figure, for each way a doc
# goes stale: a table row, a number in a sentence, a picture, a golden
# output, a picture that no command makes, a command that no longer runs.
# It runs tools/docs/figures.sh check on a copy of the docs with one fault
# of each kind and expects every one of them named, and nothing else.
#
#   tests/golden/check_catches.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: check_catches.sh BUILD_DIR}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-docs-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir -p "$tree/tools" "$tree/tests"
cp -r "$here/README.md" "$here/docs" "$here/examples" "$here/fmap.dat" "$here/Makefile" "$tree/"
cp -r "$here/tools/docs" "$tree/tools/"
cp -r "$here/tests/golden" "$tree/tests/"

fails=0
bad() { echo "FAIL: $*" >&2; fails=$((fails + 1)); }

# One fault of each kind.
sed -i 's/^60,1,01:00,125,531,0,S,10$/60,1,01:00,125,530,0,S,10/' "$tree/docs/scenarios.md"
sed -i 's/<!--v air-runs-->\([0-9]*\)<!--\/v-->/<!--v air-runs-->1\1<!--\/v-->/' "$tree/docs/scenarios.md"
printf 'x' >>"$tree/docs/wind-sweep.png"
printf '1,1,1,00:01,0,0,0,N,1\n' >>"$tree/tests/golden/game.csv"
printf '\n![a picture from nowhere](nowhere.png)\n' >>"$tree/docs/demos.md"
sed -i 's|^<!-- figure raw: tools/docs/ensemble_table.sh -->$|<!-- figure raw: tools/docs/no-such-table.sh -->|' "$tree/docs/ensembles.md"
grep -q 'no-such-table' "$tree/docs/ensembles.md" || bad "the fixture did not break the ensembles table's command"

out=$(bash "$tree/tools/docs/figures.sh" check --build "$build" 2>&1)
code=$?
[ "$code" = 1 ] || bad "the check ended with exit code $code, not 1"

expect() {  # expect WHAT PATTERN
    grep -qE "$2" <<<"$out" || bad "the check does not name $1 (no line matching: $2)"
}
expect "the changed table row" '^docs/scenarios\.md:[0-9]+: the figure differs .*examples/fire-line\.scn'
expect "the changed number" '^docs/scenarios\.md:[0-9]+: value air-runs is "1[0-9]+" in the doc, its command prints "[0-9]+" now'
expect "the changed picture" '^docs/ensembles\.md:[0-9]+: docs/wind-sweep\.png differs from what its command makes now'
expect "the changed golden output" '^tests/golden/README\.md:[0-9]+: tests/golden/game\.csv differs'
expect "the picture no command makes" '^docs/demos\.md:[0-9]+: the picture docs/nowhere\.png is made by no'
expect "the command that fails" '^docs/ensembles\.md:[0-9]+: the command failed .*no-such-table'
# Nothing else: the six faults, then the closing line.
problems=$(grep -cE '^(README\.md|docs/|tests/golden/)[^ ]*:[0-9]+: ' <<<"$out")
[ "$problems" = 6 ] || bad "the check named $problems problems, not the 6 made"

if [ "$fails" -gt 0 ]; then
    echo "--- what the check said:" >&2
    echo "$out" >&2
    exit 1
fi
echo "PASS: the check names each of the six stale figures"
