#!/bin/bash
# The docs' figures, made by the commands the docs show.
#
#   tools/docs/figures.sh update [--build DIR]   rewrite every figure and output in the tree (make docs)
#   tools/docs/figures.sh check  [--build DIR]   make them again in a scratch folder and fail,
#                                                naming the doc and the figure, where one differs
#
# It reads tests/golden/README.md, README.md and docs/*.md, in that order,
# and acts on these markers, each an HTML comment, so that none shows on the
# page:
#
#   <!-- figure: CMD -->            the lines up to <!-- /figure --> become a fenced
#   ...                             block holding what CMD prints on standard output,
#   <!-- /figure -->                indented as the marker is
#   <!-- figure raw: CMD -->        the same, CMD's lines as they are (a markdown table)
#
#   <!-- let NAME: CMD -->          NAME is what CMD prints (its last newline cut), and
#   ... <!--v NAME-->4411<!--/v-->  the text between such a pair becomes NAME's value
#
#   <!-- run: CMD -->               CMD runs (before the doc's figures) for the files it
#                                   writes, which other markers' commands then read
#
#   <!-- output PATH: CMD -->       CMD writes the file PATH (the tree's own path, e.g.
#   <!-- output PATH from SRC: CMD -->   docs/screens/ for a folder's files), or SRC that
#                                   then goes to PATH: a doc's picture, a golden output
#   <!-- output PATH from SRC -->   SRC as a run line above (or another doc's command)
#                                   wrote it
#
# A marker inside a fenced block (an example of one) is left alone.
#
# Every command runs with bash (pipes and && allowed) in a scratch folder
# that looks like the tree: build/ (also on PATH, so that both
# `./build/burnwatch-sim` and `burnwatch-sim` work) and tools/ are the
# tree's, examples/, fmap.dat, the Makefile, docs/figures/ and the golden
# demos tests/golden/*.bwd copies of them; out/ and the rest of docs/ and
# tests/golden/ are empty folders to write into, one scratch folder for all
# the docs. Commands run in the order of
# the docs and a command is run once however often it appears, so that the
# markers of one run's outputs name the same command. A command that fails,
# a value or an output it does not make, a figure without its end line, and
# a picture a doc shows that no marker makes are errors.
set -uo pipefail

usage() { echo "usage: tools/docs/figures.sh update|check [--build DIR]" >&2; exit 2; }
[ $# -ge 1 ] || usage
mode=$1; shift
case "$mode" in update|check) ;; *) usage ;; esac
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build
while [ $# -gt 0 ]; do
    case "$1" in
        --build) [ $# -ge 2 ] || usage; build=$(cd "$2" && pwd) || exit 2; shift 2 ;;
        *) usage ;;
    esac
done
[ -x "$build/burnwatch-sim" ] || { echo "figures.sh: no $build/burnwatch-sim: build first (make build-tests)" >&2; exit 1; }

# The golden outputs first: the README's replay plot draws the golden demo.
docs=(tests/golden/README.md README.md)
for f in "$root"/docs/*.md; do docs+=("${f#"$root"/}"); done

work=$(mktemp -d "${TMPDIR:-/tmp}/burnwatch-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT
scratch=$work/tree
cache=$work/cache
mkdir -p "$scratch"/{out,docs,tests/golden} "$cache"
# Copies of the small inputs, so that no command can change the tree's; the
# build and the tools are only read.
ln -s "$build" "$scratch/build"
ln -s "$root/tools" "$scratch/tools"
cp -r "$root/examples" "$root/fmap.dat" "$root/Makefile" "$scratch/"
cp -r "$root/docs/figures" "$scratch/docs/"
for demo in "$root"/tests/golden/*.bwd; do [ -e "$demo" ] && cp "$demo" "$scratch/tests/golden/"; done

failures=0
fail() { echo "$*" >&2; failures=$((failures + 1)); }

# run CMD WHERE: runs CMD once (cached), leaves its standard output in $cache/KEY.out
# and sets $ran to KEY; 1 if it failed.
run() {
    local key
    key=$(printf '%s' "$1" | md5sum | cut -c1-16)
    ran=$key
    if [ ! -e "$cache/$key.rc" ]; then
        (cd "$scratch" && PATH="$scratch/build:$PATH" LC_ALL=C bash -o pipefail -c "$1") \
            >"$cache/$key.out" 2>"$cache/$key.err"
        echo $? >"$cache/$key.rc"
    fi
    if [ "$(cat "$cache/$key.rc")" != 0 ]; then
        fail "$2: the command failed (exit code $(cat "$cache/$key.rc")): $1"
        sed 's/^/    /' "$cache/$key.err" | tail -5 >&2
        return 1
    fi
}

# show OLD NEW: the first lines of a difference
show() { diff -u --label "in the doc" --label "printed now" "$1" "$2" | sed -n '3,14p' | sed 's/^/    /' >&2; }

declare -A values
outputs=()       # "DOC:LINE PATH SNAPSHOT CMD" of every output made
made=()          # every PATH made (files, and folders ending in /)

for doc in "${docs[@]}"; do
    mapfile -t lines <"$root/$doc"
    # First the run and let lines, in order, so that a value may be used above
    # its line and a figure may show a file written further down.
    # A marker inside a fenced block is an example of one, not a marker.
    fenced=""
    for ((i = 0; i < ${#lines[@]}; i++)); do
        re='^ *<!-- let ([A-Za-z0-9_.-]+): (.*) -->$'
        re_run='^ *<!-- run: (.*) -->$'
        re_figure='^ *<!-- figure( raw)?: '
        if [[ ${lines[i]} =~ $re_figure ]] && [ -z "$fenced" ]; then
            # Skip its body, fences and all.
            for ((i = i + 1; i < ${#lines[@]}; i++)); do
                [[ ${lines[i]} =~ ^\ *'<!-- /figure -->'$ ]] && break
                [[ ${lines[i]} =~ $re_figure ]] && { i=$((i - 1)); break; }
            done
        elif [[ ${lines[i]} =~ ^\ *'```' ]]; then
            if [ -n "$fenced" ]; then fenced=""; else fenced=1; fi
        elif [ -n "$fenced" ]; then
            continue
        elif [[ ${lines[i]} =~ $re_run ]]; then
            run "${BASH_REMATCH[1]}" "$doc:$((i + 1))"
        elif [[ ${lines[i]} =~ $re ]]; then
            name=${BASH_REMATCH[1]} cmd=${BASH_REMATCH[2]}
            if run "$cmd" "$doc:$((i + 1))"; then
                v=$(cat "$cache/$ran.out")
                [ -n "$v" ] || fail "$doc:$((i + 1)): value $name: the command printed nothing: $cmd"
                values[$doc/$name]=$v
            fi
        fi
    done

    new=$work/new.md
    : >"$new"
    fenced=""
    for ((i = 0; i < ${#lines[@]}; i++)); do
        line=${lines[i]}
        if [[ $line =~ ^\ *'```' ]]; then
            if [ -n "$fenced" ]; then fenced=""; else fenced=1; fi
        fi
        if [ -n "$fenced" ] || [[ $line =~ ^\ *'```' ]]; then
            printf '%s\n' "$line" >>"$new"
            continue
        fi
        re_fig='^( *)<!-- figure( raw)?: (.*) -->$'
        re_out='^ *<!-- output ([^ ]+)( from ([^ ]+))?(: (.*))? -->$'
        if [[ $line =~ $re_fig ]]; then
            indent=${BASH_REMATCH[1]} raw=${BASH_REMATCH[2]} cmd=${BASH_REMATCH[3]} at=$((i + 1))
            printf '%s\n' "$line" >>"$new"
            old=$work/old.txt
            : >"$old"
            for ((i = i + 1; i < ${#lines[@]}; i++)); do
                [[ ${lines[i]} =~ ^\ *'<!-- /figure -->'$ ]] && break
                [[ ${lines[i]} =~ $re_fig ]] && break
                printf '%s\n' "${lines[i]}" >>"$old"
            done
            if [ "$i" -ge "${#lines[@]}" ] || [[ ${lines[i]} =~ $re_fig ]]; then
                fail "$doc:$at: the figure has no <!-- /figure --> line before the next figure or the end"
                cat "$old" >>"$new"
                i=$((i - 1))
                continue
            fi
            body=$work/body.txt
            if run "$cmd" "$doc:$at"; then
                { [ -n "$raw" ] || printf '%s```\n' "$indent"
                  sed -e "s/^./$indent&/" "$cache/$ran.out"
                  [ -n "$raw" ] || printf '%s```\n' "$indent"; } >"$body"
            else
                cp "$old" "$body"
            fi
            if ! cmp -s "$old" "$body"; then
                [ "$mode" = check ] && { fail "$doc:$at: the figure differs from what its command prints now: $cmd"; show "$old" "$body"; }
            fi
            cat "$body" >>"$new"
            printf '%s\n' "${lines[i]}" >>"$new"
            continue
        fi
        if [[ $line =~ $re_out ]]; then
            path=${BASH_REMATCH[1]} src=${BASH_REMATCH[3]:-${BASH_REMATCH[1]}} cmd=${BASH_REMATCH[5]}
            ok=1
            if [ -n "$cmd" ]; then
                run "$cmd" "$doc:$((i + 1))" || ok=""
            else
                cmd="the run lines of $doc"
            fi
            if [ -n "$ok" ]; then
                if [ ! -e "$scratch/$src" ]; then
                    fail "$doc:$((i + 1)): the command made no $src: $cmd"
                else
                    # Kept as the command left it: a later command may write there too.
                    snapshot=$work/made/${#outputs[@]}
                    mkdir -p "$work/made"
                    cp -r "$scratch/$src" "$snapshot"
                    outputs+=("$doc:$((i + 1)) $path $snapshot $cmd")
                    made+=("$path")
                fi
            fi
        fi
        # Inline values: <!--v NAME-->text<!--/v-->, any number on a line.
        if [[ $line == *'<!--v '* ]]; then
            out="" rest=$line
            while [[ $rest == *'<!--v '* ]]; do
                out+=${rest%%'<!--v '*}
                rest=${rest#*'<!--v '}
                name=${rest%%'-->'*}
                rest=${rest#*'-->'}
                if [[ $rest != *'<!--/v-->'* ]]; then
                    fail "$doc:$((i + 1)): value $name has no <!--/v-->"
                    out+="<!--v $name-->" && continue
                fi
                oldv=${rest%%'<!--/v-->'*}
                rest=${rest#*'<!--/v-->'}
                if [ -z "${values[$doc/$name]+set}" ]; then
                    fail "$doc:$((i + 1)): value $name: no <!-- let $name: ... --> line in $doc"
                    v=$oldv
                else
                    v=${values[$doc/$name]}
                fi
                [ "$mode" = check ] && [ "$oldv" != "$v" ] &&
                    fail "$doc:$((i + 1)): value $name is \"$oldv\" in the doc, its command prints \"$v\" now"
                out+="<!--v $name-->$v<!--/v-->"
            done
            line=$out$rest
        fi
        printf '%s\n' "$line" >>"$new"
    done
    if [ "$mode" = update ] && ! cmp -s "$new" "$root/$doc"; then
        cp "$new" "$root/$doc"
        echo "figures.sh: $doc updated"
    fi
done

# Every picture a doc shows is made by one of the markers (or is one of the
# files of a folder that one makes).
for doc in "${docs[@]}"; do
    dir=$(dirname "$doc")
    awk '/^ *```/ { fenced = !fenced; next } !fenced { print NR ":" $0 }' "$root/$doc" |
        grep -o '^[0-9]*:\|!\[[^]]*\]([^)]*\.png)' | awk '/^[0-9]+:$/ { n = $0; next } { print n $0 }' |
        while IFS= read -r hit; do
        n=${hit%%:*} target=${hit#*](} target=${target%)}
        [[ $target == http* ]] && continue
        p=$(realpath -m --relative-to="$root" "$root/$dir/$target")
        ok=""
        for m in "${made[@]}"; do
            if [ "$m" = "$p" ] || { [[ $m == */ ]] && [[ $p == "$m"* ]]; }; then ok=1; break; fi
        done
        [ -n "$ok" ] || echo "$doc:$n: the picture $p is made by no <!-- output ... --> marker" >&2
    done
done 2>"$work/unmade"
if [ -s "$work/unmade" ]; then
    cat "$work/unmade" >&2
    failures=$((failures + $(wc -l <"$work/unmade")))
fi

# The outputs, compared byte for byte with the tree's (check) or put in place (update).
for entry in "${outputs[@]}"; do
    where=${entry%% *} rest=${entry#* }
    path=${rest%% *} rest=${rest#* }
    made_at=${rest%% *} cmd=${rest#* }
    if [[ $path == */ ]]; then
        # A folder's files: every one made, and no other in the tree's folder.
        names=$( (cd "$made_at" && find . -maxdepth 1 -type f -printf '%f\n'; \
                  [ -d "$root/$path" ] && cd "$root/$path" && find . -maxdepth 1 -type f -printf '%f\n') | sort -u)
        for f in $names; do
            if [ ! -e "$made_at/$f" ]; then
                if [ "$mode" = check ]; then fail "$where: $path$f is no longer made by: $cmd"
                else rm -f "$root/$path$f"; echo "figures.sh: $path$f removed"; fi
            elif ! cmp -s "$made_at/$f" "$root/$path$f"; then
                if [ "$mode" = check ]; then fail "$where: $path$f differs from what its command makes now: $cmd"
                else mkdir -p "$root/$path"; cp "$made_at/$f" "$root/$path$f"; echo "figures.sh: $path$f updated"; fi
            fi
        done
    elif ! cmp -s "$made_at" "$root/$path"; then
        if [ "$mode" = check ]; then fail "$where: $path differs from what its command makes now: $cmd"
        else mkdir -p "$(dirname "$root/$path")"; cp "$made_at" "$root/$path"; echo "figures.sh: $path updated"; fi
    fi
done

if [ "$failures" -gt 0 ]; then
    if [ "$mode" = check ]; then
        echo "figures.sh: $failures figure(s) or output(s) differ from what their commands make now, or cannot be made; where the change is meant, run make docs and commit what it changes" >&2
    else
        echo "figures.sh: $failures error(s)" >&2
    fi
    exit 1
fi
[ "$mode" = check ] && echo "figures.sh: every figure of ${#docs[@]} docs matches what its command makes (${#outputs[@]} outputs)"
exit 0
