#!/bin/sh
# Trapped output of merged dense pages through pdfhost, as a user runs it:
# for each size N the two versions of mntf_output_bench's generated page of N
# objects (a grid of abutting cyan and magenta boxes, both with trap
# information, version A marked as trapped, version B with 1% of the boxes
# turned yellow) are merged and the merged page is output with its traps
# adjusted and its new borders trapped:
#
#   pdfhost merge grid-N-b.pdf grid-N-a.pdf -o merged-N.pdf
#   pdfhost output merged-N.pdf -o out-N.pdf --traps adjust
#
#   bench/teng_merged_trap_times.sh BUILD [ROUNDS] [N...]   (default 3 rounds; 100 1000 10000)
#
# BUILD is a Release build folder with pdfhost, its plug_ins and
# bench/mntf_output_bench (which writes the versions: --write N A.pdf B.pdf).
# Inputs and merged pages are kept in $TMPDIR/vorn-dense-traps (else
# /tmp/vorn-dense-traps), made once. Prints per size the best user CPU
# seconds of the output over the rounds (each a fresh process), its peak
# memory, and the hash of the output (bench/result_hash.py: what a reader
# sees of it, traps included), so that two builds can be compared. The
# machine's load is printed first.
set -e
build=$(cd "${1:?usage: teng_merged_trap_times.sh BUILD [ROUNDS] [N...]}" && pwd)
rounds=${2:-3}
shift; [ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 100 1000 10000
here=$(cd "$(dirname "$0")" && pwd)
out=${TMPDIR:-/tmp}/vorn-dense-traps
mkdir -p "$out"

echo "load at start: $(cat /proc/loadavg); best user CPU seconds of $rounds rounds"
printf '%8s %9s %8s %s\n' objects seconds peak_MB output_hash
for n in "$@"; do
    [ -s "$out/grid-$n-b.pdf" ] || "$build/bench/mntf_output_bench" --write "$n" "$out/grid-$n-a.pdf" "$out/grid-$n-b.pdf"
    [ -s "$out/merged-$n.pdf" ] || (cd "$out" && VORN_PLUGIN_DIR="$build/plug_ins" "$build/pdfhost" \
        merge "grid-$n-b.pdf" "grid-$n-a.pdf" -o "merged-$n.pdf" >/dev/null 2>&1)
    best=1e9; peak=0; r=0
    while [ "$r" -lt "$rounds" ]; do
        rm -f "$out/out-$n.pdf"
        t=$( (cd "$out" && VORN_PLUGIN_DIR="$build/plug_ins" /usr/bin/time -f '%U %M' "$build/pdfhost" \
            output "merged-$n.pdf" -o "out-$n.pdf" --traps adjust >/dev/null 2>"out-$n.err"; tail -n 1 "out-$n.err"))
        if [ ! -s "$out/out-$n.pdf" ]; then cat "$out/out-$n.err" >&2; echo "output of $n objects failed" >&2; exit 1; fi
        s=${t% *}; m=${t#* }
        best=$(echo "$best $s" | awk '{ print ($2 < $1) ? $2 : $1 }')
        [ "$m" -gt "$peak" ] && peak=$m
        r=$((r + 1))
    done
    hash=$("$here/result_hash.py" "$out/out-$n.pdf" | cut -d' ' -f1)
    printf '%8s %9s %8s %s\n' "$n" "$best" "$((peak / 1024))" "$hash"
done
