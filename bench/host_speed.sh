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
set -e
build=${1:?usage: host_speed.sh BUILD_DIR [PROCESSOR] [INPUT_FOLDER]}
core=${2:-$(($(nproc) - 1))}
in=${3:-${TMPDIR:-/tmp}/vorn-bench}
here=$(cd "$(dirname "$0")" && pwd)
sh "$here/make_inputs.sh" "$in" >/dev/null
render="$build/bench/prnd_render"
walk="$build/bench/cosf_walk"

echo "== pages of real documents (first 10 pages and all pages)"
"$render" --core "$core" --rounds 9 --check 10 "$in/text.pdf" "$in/text-cairo.pdf" "$in/text-objstm.pdf" \
    "$in/images.pdf" "$in/scanned.pdf" "$in/forms.pdf" "$in/annots.pdf"

echo "== the same with poppler's side dropping its last image before the next page"
"$render" --core "$core" --rounds 7 --check 1 --drop-image "$in/text.pdf" "$in/text-cairo.pdf" "$in/text-objstm.pdf" \
    "$in/images.pdf" "$in/scanned.pdf" "$in/forms.pdf" "$in/annots.pdf"

echo "== first 10 pages of long documents"
out=$("$render" --core "$core" --rounds 7 --first-only --check 2 "$in/text-1000.pdf" "$in/text-4000.pdf" \
    "$in/text-16000.pdf")
echo "$out"
# Growth of the first 10 pages' CPU time from 1 000 to 16 000 pages, per side.
echo "$out" | awk '/^\/|\.pdf at/ { name = $1 } /first pages/ {
        for (i = 1; i <= NF; ++i) { if ($i == "cpu," && !h[name]) h[name] = $(i - 2); }
        split($0, parts, "poppler "); split(parts[2], q, " "); p[name] = q[4] }
    END { for (n in h) { if (n ~ /text-1000\./) { h1 = h[n]; p1 = p[n] } if (n ~ /text-16000/) { h16 = h[n]; p16 = p[n] } }
          if (h1 && p1) printf "first 10 pages, 16 000 against 1 000 pages: host %.3f, poppler %.3f\n", h16 / h1, p16 / p1 }'

echo "== object walk over real files"
# Real files made by other programs; the copies damaged on purpose for the
# tests (realfiles/make_damaged.py) are left out.
files=$(find "$here/.." -name '*.pdf' -not -path '*/build*' -not -name '*broken*' -not -name '*no_xref*' \
    -not -name '*wrong_lengths*' -not -name '*cycles*' | sort)
"$walk" --core "$core" --rounds 7 $files "$in/forms.pdf" "$in/forms-objstm.pdf" "$in/annots.pdf" \
    "$in/annots-cairo.pdf" "$in/text.pdf" "$in/text-cairo.pdf" "$in/text-objstm.pdf" "$in/images.pdf" "$in/scanned.pdf"
