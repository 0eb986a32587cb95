#!/bin/sh
# Hashes the results of the compare by objects on the benchmarks' pairs, so
# that a change to its speed can be shown to leave every result as it was:
#
#   bench/compare_result_hashes.sh BUILD BENCHDIR FLOWDIR > hashes.txt
#
# BUILD: a build folder with bench/mntf_compare_bench, pdfhost and the
# plug-ins; BENCHDIR: mntf_compare_bench's inputs (its --folder); FLOWDIR:
# make_flow_inputs.sh's pairs. One line per pair: the result's hash
# (bench/result_hash.py: pages, decoded contents, resources, layers,
# report notes) and the unique and common counts (mntf_compare_bench) or
# what pdfhost compare says (the counts are in the report notes). Run it
# with two builds and compare the files.
set -e
build=$(cd "$1" && pwd)
bench=$(cd "$2" && pwd)
flow=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
samples=$here/../samples/pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

one() {  # name a.pdf b.pdf
    counts=$("$build/bench/mntf_compare_bench" --one "$2" "$3" "$work/r.pdf" | sed 's/.*; //')
    echo "$1 $("$here/result_hash.py" "$work/r.pdf" | cut -d' ' -f1) $counts"
}
for p in text-10 text-100; do one $p "$bench/$p-a.pdf" "$bench/$p-b.pdf"; done
for n in 10000 100000; do
    for e in few many; do one boxes-$n-$e "$bench/boxes-$n-a.pdf" "$bench/boxes-$n-$e-b.pdf"; done
    one boxes-$n-qpdf "$bench/boxes-$n-a.pdf" "$bench/boxes-$n-a-qpdf.pdf"
done
one text-100-qpdf "$bench/text-100-a.pdf" "$bench/text-100-a-qpdf.pdf"

host() {  # name folder a.pdf b.pdf
    (cd "$2" && VORN_PLUGIN_DIR="$build/plug_ins" "$build/pdfhost" compare "$3" "$4" -o "$work/h.pdf" \
        > "$work/h.txt" 2>/dev/null || true)
    echo "$1 $("$here/result_hash.py" "$work/h.pdf" | cut -d' ' -f1) $(tail -n 1 "$work/h.txt")"
    rm -f "$work/h.pdf"
}
for p in leaflet-1 leaflet-10 leaflet-100; do host $p "$flow/$p" leaflet-v1.pdf leaflet-v2.pdf; done
host report-10 "$flow/report-10" report-v1.pdf report-v2.pdf
qpdf --object-streams=generate "$flow/report-10/report-v1.pdf" "$work/report-v1-qpdf.pdf"
cp "$work/report-v1-qpdf.pdf" "$flow/report-10/report-v1-qpdf.pdf"
host report-10-qpdf "$flow/report-10" report-v1.pdf report-v1-qpdf.pdf
host samples-job "$samples" job-v1.pdf job-v2.pdf
host samples-inks "$samples" inks-a.pdf inks-b.pdf
