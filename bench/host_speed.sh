#!/bin/sh
# The host layer's speed figures in one command: page rendering through the
# host against poppler's own renderer (prnd_render) and the object walk
# through the object layer against plain qpdf (cosf_walk), every run pinned
# to one processor, the machine's load printed beside the figures.
#
#   bench/host_speed.sh BUILD_DIR [PROCESSOR] [INPUT_FOLDER]
#
# BUILD_DIR is a Release build with the benchmarks built (cmake --build
# BUILD_DIR --target prnd_render cosf_walk); PROCESSOR defaults to the last
# one; the inputs are made by make_inputs.sh when missing.
#
# Every file is timed cold (the first document of a fresh process) and warm
# (in a process that first walked, or drew the first page of, another
# document and closed it: what a user waits for in a host already running),
# both printed. The warm-up document is none of the files timed: text50.pdf
# of the inputs (pdfTeX, fonts embedded), or where pdflatex is missing a
# generated document (cosf_walk --make; it names Helvetica without embedding
# it, so its warm-up also loads the font configuration that the long text
# documents' first pages otherwise load inside the timed part, both sides).
set -e
build=${1:?usage: host_speed.sh BUILD_DIR [PROCESSOR] [INPUT_FOLDER]}
core=${2:-$(($(nproc) - 1))}
in=${3:-${TMPDIR:-/tmp}/vorn-bench}
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/make_inputs.sh" "$in" >/dev/null
render="$build/bench/prnd_render"
walk="$build/bench/cosf_walk"
warm="$in/text50.pdf"
if [ ! -s "$warm" ]; then
    warm="$in/warmup.pdf"
    [ -s "$warm" ] || "$walk" --make 50 "$warm"
fi

echo "== pages of real documents (first 10 pages and all pages)"
"$render" --warm "$warm" --core "$core" --rounds 9 --check 10 "$in/text.pdf" "$in/text-cairo.pdf" "$in/text-objstm.pdf" \
    "$in/images.pdf" "$in/scanned.pdf" "$in/forms.pdf" "$in/annots.pdf"

echo "== the same with poppler's side dropping its last image before the next page"
"$render" --warm "$warm" --core "$core" --rounds 7 --check 1 --drop-image "$in/text.pdf" "$in/text-cairo.pdf" "$in/text-objstm.pdf" \
    "$in/images.pdf" "$in/scanned.pdf" "$in/forms.pdf" "$in/annots.pdf"

echo "== first 10 pages of long documents"
out=$("$render" --warm "$warm" --core "$core" --rounds 7 --first-only --check 2 "$in/text-1000.pdf" "$in/text-4000.pdf" \
    "$in/text-16000.pdf")
echo "$out"
# Growth of the first 10 pages' CPU time from 1 000 to 16 000 pages, per side, cold and warm.
echo "$out" | awk '/^\/|\.pdf at/ { name = $1 } /(cold|warm), first pages/ {
        way = $1; sub(",", "", way)
        for (i = 1; i <= NF; ++i) { if ($i == "cpu," && !h[name, way]) h[name, way] = $(i - 2); }
        split($0, parts, "poppler "); split(parts[2], q, " "); p[name, way] = q[4] }
    END { split("cold warm", ways, " ")
          for (w = 1; w <= 2; ++w) {
              h1 = p1 = h16 = p16 = 0
              for (k in h) { split(k, key, SUBSEP); if (key[2] != ways[w]) continue
                  if (key[1] ~ /text-1000\./) { h1 = h[k]; p1 = p[k] } if (key[1] ~ /text-16000/) { h16 = h[k]; p16 = p[k] } }
              if (h1 && p1) printf "%s: first 10 pages, 16 000 against 1 000 pages: host %.3f, poppler %.3f\n", ways[w], h16 / h1, p16 / p1 } }'

echo "== object walk over real files"
# Real files made by other programs; the copies damaged on purpose for the
# tests (realfiles/make_damaged.py) are left out.
files=$(find "$here/.." -name '*.pdf' -not -path '*/build*' -not -name '*broken*' -not -name '*no_xref*' \
    -not -name '*wrong_lengths*' -not -name '*cycles*' | sort)
"$walk" --warm "$warm" --core "$core" --rounds 7 $files "$in/forms.pdf" "$in/forms-objstm.pdf" "$in/annots.pdf" \
    "$in/annots-cairo.pdf" "$in/text.pdf" "$in/text-cairo.pdf" "$in/text-objstm.pdf" "$in/images.pdf" "$in/scanned.pdf"
