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
# A size written gen:N takes instead teng_trap_bench's page of N overlapping
# objects (rectangles, discs and small images in random CMYK tints), trapped
# by the engine, marked as trapped (mntf_output_bench --mark) and merged with
# a copy of itself: every old trap of the page is adjusted.
#
#   teng_trap_bench --page gen:N 0 1 "" gen-N-trapped.pdf
#   mntf_output_bench --mark gen-N-trapped.pdf gen-N-a.pdf   (and a copy gen-N-b.pdf)
#
# A size written pair:OLD.pdf:NEW.pdf takes the two given versions instead
# (paths as seen from the current folder), merged as OLD into NEW, such as the
# old version marked as trapped with its traps and the new one of a dense job:
#
#   bench/teng_merged_trap_times.sh build-rel 5 pair:1000-old-trapped.pdf:1000-new.pdf
#
# BUILD is a Release build folder with pdfhost, its plug_ins,
# bench/mntf_output_bench (which writes the versions: --write N A.pdf B.pdf)
# and, for gen:N, bench/teng_trap_bench.
# Inputs and merged pages are kept in $TMPDIR/vorn-dense-traps (else
# /tmp/vorn-dense-traps), made once. Prints per size the best user CPU
# seconds of the output over the rounds (each a fresh process, pinned to one
# processor with taskset when it is installed), its peak memory, the traps the
# output reports (kept old ones and new ones), the milliseconds per trap, and the
# hash of the output (bench/result_hash.py: what a reader sees of it, traps
# included), so that two builds can be compared. The machine's load is
# printed first.
set -e
build=$(cd "${1:?usage: teng_merged_trap_times.sh BUILD [ROUNDS] [N...]}" && pwd)
rounds=${2:-3}
shift; [ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- 100 1000 10000
here=$(cd "$(dirname "$0")" && pwd)
out=${TMPDIR:-/tmp}/vorn-dense-traps
mkdir -p "$out"

# One processor for every round: the last one the machine has.
pin=""
command -v taskset >/dev/null 2>&1 && pin="taskset -c $(($(nproc) - 1))"
echo "load at start: $(cat /proc/loadavg); best user CPU seconds of $rounds rounds${pin:+, $pin}"
printf '%10s %9s %8s %7s %8s %s\n' objects seconds peak_MB traps ms/trap output_hash
for n in "$@"; do
    case "$n" in
    pair:*)
        pairing=${n#pair:}
        old=$(cd "$(dirname "${pairing%%:*}")" && pwd)/$(basename "${pairing%%:*}")
        new=$(cd "$(dirname "${pairing#*:}")" && pwd)/$(basename "${pairing#*:}")
        n=pair-$(basename "$old" .pdf)
        [ -s "$out/$n-new.pdf" ] || { cp "$old" "$out/$n-old.pdf"; cp "$new" "$out/$n-new.pdf"; chmod u+w "$out/$n-old.pdf" "$out/$n-new.pdf"; }
        # merged below as "merge $b $a": the old version into the new one
        a=$n-new.pdf b=$n-old.pdf ;;
    gen:*)
        k=${n#gen:}
        n=gen-$k
        if [ ! -s "$out/$n-b.pdf" ]; then
            "$build/bench/teng_trap_bench" --page "gen:$k" 0 1 "" "$out/$n-trapped.pdf" >/dev/null
            "$build/bench/mntf_output_bench" --mark "$out/$n-trapped.pdf" "$out/$n-a.pdf"
            cp "$out/$n-a.pdf" "$out/$n-b.pdf"
        fi
        a=$n-a.pdf b=$n-b.pdf ;;
    *)
        [ -s "$out/grid-$n-b.pdf" ] || "$build/bench/mntf_output_bench" --write "$n" "$out/grid-$n-a.pdf" "$out/grid-$n-b.pdf"
        a=grid-$n-a.pdf b=grid-$n-b.pdf ;;
    esac
    [ -s "$out/merged-$n.pdf" ] || (cd "$out" && VORN_PLUGIN_DIR="$build/plug_ins" "$build/pdfhost" \
        merge "$b" "$a" -o "merged-$n.pdf" >/dev/null 2>&1)
    best=1e9; peak=0; r=0
    while [ "$r" -lt "$rounds" ]; do
        rm -f "$out/out-$n.pdf"
        t=$( (cd "$out" && VORN_PLUGIN_DIR="$build/plug_ins" /usr/bin/time -f '%U %M' $pin "$build/pdfhost" \
            output "merged-$n.pdf" -o "out-$n.pdf" --traps adjust >/dev/null 2>"out-$n.err"; tail -n 1 "out-$n.err"))
        if [ ! -s "$out/out-$n.pdf" ]; then cat "$out/out-$n.err" >&2; echo "output of $n objects failed" >&2; exit 1; fi
        s=${t% *}; m=${t#* }
        best=$(echo "$best $s" | awk '{ print ($2 < $1) ? $2 : $1 }')
        [ "$m" -gt "$peak" ] && peak=$m
        r=$((r + 1))
    done
    traps=$(sed -n 's/.* \([0-9][0-9]*\) \(merged\|new\) traps\{0,1\} w.*/\1/p' "$out/out-$n.err" | awk '{ s += $1 } END { print s + 0 }')
    hash=$("$here/result_hash.py" "$out/out-$n.pdf" | cut -d' ' -f1)
    per=$(echo "$best $traps" | awk '{ if ($2 > 0) printf "%.3f", 1000 * $1 / $2; else print "-" }')
    printf '%10s %9s %8s %7s %8s %s\n' "$n" "$best" "$((peak / 1024))" "$traps" "$per" "$hash"
done
echo "load at end: $(cat /proc/loadavg)"
