#!/bin/sh
# Makes the pairs that dense_compare.sh times, from the sources in
# bench/dense_inputs with tools from Debian:
#
#   bench/make_dense_inputs.sh [folder]   (default $TMPDIR/vorn-dense, else /tmp/vorn-dense)
#
# Each pair is NAME-a.pdf and NAME-b.pdf, B an edited version of A:
#   boxes-10000, boxes-100000  one page of that many boxes in the process
#                              inks, one fill each (Ghostscript); B recolours
#                              one box in a thousand
#   shaded                     an illustration of 260 blobs, each clipped and
#                              filled with an axial or radial blend, some in
#                              the spot ink Gold (Ghostscript); B recolours five
#   newsletter                 four pages in three columns with headings,
#                              tinted boxes and tables (LibreOffice, from a
#                              .fodt that dense_inputs/newsletter.py writes);
#                              B changes a few words and one box's colours
#   newsletter-qpdf            A against A written again by qpdf (object
#                              streams, streams compressed anew): the same
#                              pages in other bytes
#   fonts                      ten pages of text in the standard fonts, not
#                              embedded (Ghostscript); B changes a word on
#                              every third page
# Files already there are kept.
set -e
out=${1:-${TMPDIR:-/tmp}/vorn-dense}
src=$(cd "$(dirname "$0")/dense_inputs" && pwd)
mkdir -p "$out"
need() { command -v "$1" >/dev/null 2>&1 || { echo "$1 is needed (apt-get install $2)" >&2; exit 1; }; }
need gs ghostscript
need qpdf qpdf
need soffice libreoffice-writer-nogui

gs_pdf() { # output.pdf source.ps defines...
    target=$1 source=$2
    shift 2
    [ -s "$target" ] || gs -q -dBATCH -dNOPAUSE -dSAFER "$@" -sDEVICE=pdfwrite -sOutputFile="$target" "$source"
}
for n in 10000 100000; do
    gs_pdf "$out/boxes-$n-a.pdf" "$src/boxes.ps" -dBOXES=$n -dEDIT=0
    gs_pdf "$out/boxes-$n-b.pdf" "$src/boxes.ps" -dBOXES=$n -dEDIT=1
done
gs_pdf "$out/shaded-a.pdf" "$src/shaded.ps" -dEDIT=0
gs_pdf "$out/shaded-b.pdf" "$src/shaded.ps" -dEDIT=1
gs_pdf "$out/fonts-a.pdf" "$src/fonts.ps" -dEDIT=0 -dEmbedAllFonts=false
gs_pdf "$out/fonts-b.pdf" "$src/fonts.ps" -dEDIT=1 -dEmbedAllFonts=false

if [ ! -s "$out/newsletter-a.pdf" ] || [ ! -s "$out/newsletter-b.pdf" ]; then
    work=$(mktemp -d)
    python3 "$src/newsletter.py" > "$work/newsletter-a.fodt"
    python3 "$src/newsletter.py" --edit > "$work/newsletter-b.fodt"
    # LibreOffice keeps its profile in $HOME: a fresh one of its own.
    (cd "$work" && HOME="$work" soffice --headless --convert-to pdf newsletter-a.fodt newsletter-b.fodt >/dev/null 2>&1)
    cp "$work/newsletter-a.pdf" "$work/newsletter-b.pdf" "$out/"
    rm -rf "$work"
fi
cp "$out/newsletter-a.pdf" "$out/newsletter-qpdf-a.pdf"
[ -s "$out/newsletter-qpdf-b.pdf" ] ||
    qpdf --object-streams=generate --recompress-flate --compression-level=9 "$out/newsletter-a.pdf" "$out/newsletter-qpdf-b.pdf"
ls "$out"/*-a.pdf "$out"/*-b.pdf
