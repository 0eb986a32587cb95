#!/bin/bash
# The compare by objects and the compare by inks through pdfhost, against
# the raster tools on the same pairs (make_dense_inputs.sh), each side in
# fresh processes pinned to one processor, the sides taking turns, the best
# CPU time (user + system) of several rounds and the peak memory printed
# with the ratio and the machine's load:
#
#   bench/dense_compare.sh [-r ROUNDS] [-c PROCESSOR] [-i INPUT_FOLDER] [-p PAIR,...] [-w objects|inks]
#                          BUILD [BUILD...]
#
# BUILD is a Release build folder with pdfhost, its plug_ins and the bench
# programs mntf_compare_bench and mntf_inkdiff_bench (their pixel and plane
# compares are used). With two builds (before and after) both are timed in
# the same rounds, and the hashes of their results (bench/result_hash.py:
# pages, decoded contents, resources, layers, the ink masks) are printed
# and checked equal.
#
#   objects: pdfhost compare A B -o R            against pdftoppm -r 150 of
#            both and a pixel compare (mntf_compare_bench --pixels)
#   inks:    pdfhost compare --inks A B -o R     against gs -sDEVICE=tiffsep
#            -r150 of both and a plane compare (mntf_inkdiff_bench --side diff)
set -e
rounds=3
core=$(($(nproc) - 1))
in=${TMPDIR:-/tmp}/vorn-dense
pairs=boxes-10000,boxes-100000,shaded,newsletter,newsletter-qpdf,fonts
ways=objects,inks
while getopts r:c:i:p:w: o; do
    case $o in
        r) rounds=$OPTARG ;;
        c) core=$OPTARG ;;
        i) in=$OPTARG ;;
        p) pairs=$OPTARG ;;
        w) ways=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: dense_compare.sh [-r R] [-c CPU] [-i DIR] [-p PAIRS] [-w WAYS] BUILD [BUILD...]" >&2; exit 2; }
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/make_dense_inputs.sh" "$in" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs a command pinned, appends "user+system peak_kb" to the file $1.
timed() {
    local file=$1
    shift
    /usr/bin/time -f "%U %S %M" -o "$work/t" taskset -c "$core" "$@" >/dev/null 2>&1 || {
        local rc=$?
        # pdfhost compare says 1 when the documents differ.
        [ "$rc" = 1 ] && [ "$1" != gs ] || { echo "failed ($rc): $*" >&2; return 1; }
    }
    tail -n 1 "$work/t" | awk '{ printf "%.3f %d\n", $1 + $2, $3 }' >> "$file"
}
# The sum of several timed steps as one line.
sum_steps() { awk '{ s += $1; if ($2 > m) m = $2 } END { printf "%.3f %d\n", s, m }' "$1"; }
best() { sort -n "$1" | head -n 1; }
peak() { awk '$2 > m { m = $2 } END { print m }' "$1"; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), processor $core, best of $rounds, CPU seconds (user + system)"
IFS=, read -ra pairlist <<< "$pairs"
IFS=, read -ra waylist <<< "$ways"
for way in "${waylist[@]}"; do
    for p in "${pairlist[@]}"; do
        a=$in/$p-a.pdf
        b=$in/$p-b.pdf
        pages=$(qpdf --show-npages "$a")
        rm -f "$work"/*.times
        for ((r = 0; r < rounds; ++r)); do
            for k in "${!builds[@]}"; do
                build=${builds[$k]}
                flags=()
                [ "$way" = inks ] && flags=(--inks)
                rm -f "$work/r$k.pdf"
                VORN_PLUGIN_DIR="$build/plug_ins" timed "$work/b$k.times" "$build/pdfhost" compare "$a" "$b" \
                    -o "$work/r$k.pdf" "${flags[@]}"
            done
            : > "$work/ref.round"
            if [ "$way" = objects ]; then
                timed "$work/ref.round" pdftoppm -r 150 "$a" "$work/ra"
                timed "$work/ref.round" pdftoppm -r 150 "$b" "$work/rb"
                timed "$work/ref.round" "${builds[0]}/bench/mntf_compare_bench" --pixels "$work/ra" "$work/rb" 1 \
                    "$pages" "$pages"
                rm -f "$work"/ra-*.ppm "$work"/rb-*.ppm
            else
                mkdir -p "$work/a" "$work/b"
                timed "$work/ref.round" gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffsep -r150 -sCompression=none \
                    -sOutputFile="$work/a/p-%d.tif" "$a"
                timed "$work/ref.round" gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffsep -r150 -sCompression=none \
                    -sOutputFile="$work/b/p-%d.tif" "$b"
                timed "$work/ref.round" "${builds[0]}/bench/mntf_inkdiff_bench" --side diff "$work/a" "$work/b"
                rm -rf "$work/a" "$work/b"
            fi
            sum_steps "$work/ref.round" >> "$work/ref.times"
        done
        ref=$(best "$work/ref.times" | cut -d' ' -f1)
        refpeak=$(peak "$work/ref.times")
        reference=$([ "$way" = objects ] && echo "pdftoppm 150 dpi + pixels" || echo "gs tiffsep 150 dpi + planes")
        line=$(printf "%-8s %-16s %d pages  %s %.3f s (%d MB)" "$way" "$p" "$pages" "$reference" "$ref" \
            $((refpeak / 1024)))
        hashes=()
        for k in "${!builds[@]}"; do
            t=$(best "$work/b$k.times" | cut -d' ' -f1)
            m=$(peak "$work/b$k.times")
            h=$("$here/result_hash.py" "$work/r$k.pdf" | cut -d' ' -f1)
            hashes+=("$h")
            line="$line | build $((k + 1)): $t s ($((m / 1024)) MB) ratio $(awk -v a="$t" -v b="$ref" 'BEGIN { printf "%.2f", a / b }') hash $h"
        done
        same=""
        [ ${#hashes[@]} -gt 1 ] && { same=" results same"; for h in "${hashes[@]}"; do [ "$h" = "${hashes[0]}" ] || same=" RESULTS DIFFER"; done; }
        echo "$line$same  (load $(cut -d' ' -f1 /proc/loadavg))"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
