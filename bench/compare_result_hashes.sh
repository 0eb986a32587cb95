#!/bin/sh
# Hashes the results of the compare by objects on the benchmarks' pairs, so
# that a change to its speed can be shown to leave every result as it was:
#
#   bench/compare_result_hashes.sh BUILD BENCHDIR FLOWDIR [DENSEDIR] > hashes.txt
#
# BUILD: a build folder with bench/mntf_compare_bench, pdfhost and the
# plug-ins; BENCHDIR: mntf_compare_bench's inputs (its --folder); FLOWDIR:
# make_flow_inputs.sh's pairs; DENSEDIR: make_dense_inputs.sh's pairs, each
# compared by objects and by inks (the ink masks and their layers are in
# the result). "-" for BENCHDIR or FLOWDIR leaves those pairs out. One line
# per pair: the result's hash (bench/result_hash.py: pages, decoded
# contents, resources, layers, report notes) and the unique and common
# counts (mntf_compare_bench) or what pdfhost compare says (the counts are
# in the report notes). Run it with two builds and compare the files.
set -e
build=$(cd "$1" && pwd)
bench=$([ "$2" = - ] && echo - || (cd "$2" && pwd))
flow=$([ "$3" = - ] && echo - || (cd "$3" && pwd))
dense=$([ -z "$4" ] && echo - || (cd "$4" && pwd))
here=$(cd "$(dirname "$0")" && pwd)
samples=$here/../samples/pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

one() {  # name a.pdf b.pdf
    counts=$("$build/bench/mntf_compare_bench" --one "$2" "$3" "$work/r.pdf" | sed 's/.*; //')
    echo "$1 $("$here/result_hash.py" "$work/r.pdf" | cut -d' ' -f1) $counts"
}
if [ "$bench" != - ]; then
    for p in text-10 text-100; do one $p "$bench/$p-a.pdf" "$bench/$p-b.pdf"; done
    for n in 10000 100000; do
        for e in few many; do one boxes-$n-$e "$bench/boxes-$n-a.pdf" "$bench/boxes-$n-$e-b.pdf"; done
        one boxes-$n-qpdf "$bench/boxes-$n-a.pdf" "$bench/boxes-$n-a-qpdf.pdf"
    done
    one text-100-qpdf "$bench/text-100-a.pdf" "$bench/text-100-a-qpdf.pdf"
fi

host() {  # name folder a.pdf b.pdf [--inks]
    (cd "$2" && VORN_PLUGIN_DIR="$build/plug_ins" "$build/pdfhost" compare "$3" "$4" -o "$work/h.pdf" $5 \
        > "$work/h.txt" 2>/dev/null || true)
    echo "$1 $("$here/result_hash.py" "$work/h.pdf" | cut -d' ' -f1) $(tail -n 1 "$work/h.txt")"
    rm -f "$work/h.pdf"
}
if [ "$flow" != - ]; then
    for p in leaflet-1 leaflet-10 leaflet-100; do host $p "$flow/$p" leaflet-v1.pdf leaflet-v2.pdf; done
    host report-10 "$flow/report-10" report-v1.pdf report-v2.pdf
    qpdf --object-streams=generate "$flow/report-10/report-v1.pdf" "$work/report-v1-qpdf.pdf"
    cp "$work/report-v1-qpdf.pdf" "$flow/report-10/report-v1-qpdf.pdf"
    host report-10-qpdf "$flow/report-10" report-v1.pdf report-v1-qpdf.pdf
fi
host samples-job "$samples" job-v1.pdf job-v2.pdf
host samples-inks "$samples" inks-a.pdf inks-b.pdf
if [ "$dense" != - ]; then
    host samples-job-inks "$samples" job-v1.pdf job-v2.pdf --inks
    host samples-inks-inks "$samples" inks-a.pdf inks-b.pdf --inks
    for p in boxes-10000 boxes-100000 shaded newsletter newsletter-qpdf fonts; do
        host dense-$p "$dense" $p-a.pdf $p-b.pdf
        host dense-$p-inks "$dense" $p-a.pdf $p-b.pdf --inks
    done
fi
