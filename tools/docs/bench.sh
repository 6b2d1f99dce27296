#!/bin/bash
# One figure from the benchmark files in docs/figures/, for the docs'
# generator (tools/docs/figures.sh):
#
#   tools/docs/bench.sh NAME FIELD [FORMAT]          a field of benchmark NAME in bench.json
#   tools/docs/bench.sh ratio NAME1 NAME2 FIELD [FORMAT]   NAME1's FIELD over NAME2's
#   tools/docs/bench.sh instructions NAME [FORMAT]   NAME's count in instructions.json
#
# NAME is a benchmark's name as Google Benchmark prints it, without the
# suffixes it adds ("/iterations:N", "/real_time"): BM_FireTick matches
# "BM_FireTick/iterations:3000000", BM_EnsembleScaling/8 matches
# "BM_EnsembleScaling/8/iterations:7/manual_time". FIELD is any number of its
# JSON object (where a counter has the name of one of the benchmark's own
# fields, as "threads", the counter): real_time, cpu_time (in its time_unit; real_time@ms in
# milliseconds, also @ns, @us, @s), iterations, or a counter such as
# x_real_time; FIELD/N is the field divided by N (demo_bytes/1000 in KB). FORMAT is printf's (default %g), or ~N for the
# value rounded to N significant digits with its thousands grouped
# (12468 with ~2 is 12,000). A name or a
# field that the file does not have is an error, so a renamed benchmark
# shows up in the docs check at once.
set -euo pipefail

# put VALUE FORMAT
put() {
    awk -v v="$1" -v f="$2" 'BEGIN {
        if (f !~ /^~[0-9]+$/) { printf f "\n", v; exit }
        digits = substr(f, 2) + 0
        if (v == 0) { print 0; exit }
        sign = v < 0 ? "-" : ""; if (v < 0) v = -v
        e = log(v) / log(10); top = int(e); if (top > e) top--
        scale = 10 ^ (top + 1 - digits)
        r = int(v / scale + 0.5) * scale
        if (scale >= 1) {
            s = sprintf("%.0f", r); out = ""
            while (length(s) > 3) { out = "," substr(s, length(s) - 2) out; s = substr(s, 1, length(s) - 3) }
            print sign s out
        } else {
            printf "%s%." int(-log(scale) / log(10) + 0.5) "f\n", sign, r
        }
    }'
}
dir=${BURNWATCH_FIGURES:-docs/figures}

field() {  # field NAME FIELD
    awk -v want="$1" -v field="$2" -v file="$dir/bench.json" '
        function unquote(s) { sub(/^[^:]*: *"?/, "", s); sub(/"?,? *$/, "", s); return s }
        /^    \{/ { name = ""; inside = 1 }
        inside && /^      "name":/ { name = unquote($0) }
        inside && name != "" && (name == want || index(name, want "/") == 1) && $0 ~ "^      \"" field "\":" {
            val = unquote($0); found = 1
        }
        /^    \}/ { inside = 0; if (found) { print val; exit } }
        END {
            if (!found) { printf "bench.sh: %s has no benchmark %s with a field %s\n", file, want, field > "/dev/stderr"; exit 1 }
        }' "$dir/bench.json"
}

# value NAME FIELD[@UNIT]
value() {
    local f=${2%@*} v unit divisor=1
    if [[ $f == */* ]]; then divisor=${f#*/}; f=${f%%/*}; fi
    v=$(field "$1" "$f")
    v=$(awk -v v="$v" -v d="$divisor" 'BEGIN { printf "%.17g", v / d }')
    if [[ $2 == *@* ]]; then
        unit=$(field "$1" time_unit)
        declare -A per=([ns]=1 [us]=1000 [ms]=1000000 [s]=1000000000)
        [ -n "${per[${2#*@}]:-}" ] && [ -n "${per[$unit]:-}" ] || { echo "bench.sh: no unit ${2#*@} or $unit" >&2; exit 1; }
        v=$(awk -v v="$v" -v a="${per[$unit]}" -v b="${per[${2#*@}]}" 'BEGIN { printf "%.17g", v * a / b }')
    fi
    echo "$v"
}

case "${1:-}" in
    ratio)
        [ $# -ge 4 ] || { echo "usage: bench.sh ratio NAME1 NAME2 FIELD [FORMAT]" >&2; exit 2; }
        a=$(value "$2" "$4"); b=$(value "$3" "$4")
        put "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.17g", a / b }')" "${5:-%g}" ;;
    instructions)
        [ $# -ge 2 ] || { echo "usage: bench.sh instructions NAME [FORMAT]" >&2; exit 2; }
        n=$(awk -v want="$2" -v file="$dir/instructions.json" '
            { line = line $0 }
            END {
                key = "\"" want "\""
                at = index(line, key)
                if (at == 0) { printf "bench.sh: %s has no count for %s\n", file, want > "/dev/stderr"; exit 1 }
                rest = substr(line, at + length(key)); sub(/^[ \t]*:[ \t]*/, "", rest); sub(/[^0-9.eE+-].*$/, "", rest)
                print rest
            }' "$dir/instructions.json")
        put "$n" "${3:-%g}" ;;
    ''|-h|--help)
        sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
    *)
        [ $# -ge 2 ] || { echo "usage: bench.sh NAME FIELD [FORMAT]" >&2; exit 2; }
        v=$(value "$1" "$2")
        put "$v" "${3:-%g}" ;;
esac
