#!/bin/sh
# Makes the real pages that teng_trap_compare.sh traps, from the sources in
# bench/trap_pages with tools from Debian:
#
#   bench/make_trap_pages.sh [folder]   (default $TMPDIR/vorn-trap-pages, else /tmp/vorn-trap-pages)
#
# Made: art.pdf (two pages of vector art, Ghostscript), newsletter.pdf (two
# newsletter pages with text in three columns, Ghostscript), colour-pdftex.pdf
# and colour-luatex.pdf (a page of coloured boxes, text, rules and a coloured
# table by pdflatex and lualatex), and the same pages rewritten by cairo
# (pdftocairo -pdf): art-cairo.pdf, newsletter-cairo.pdf, colour-cairo.pdf.
# Files already there are kept.
set -e
out=${1:-${TMPDIR:-/tmp}/vorn-trap-pages}
src=$(cd "$(dirname "$0")/trap_pages" && pwd)
mkdir -p "$out"
need() { command -v "$1" >/dev/null 2>&1 || { echo "$1 is needed (apt-get install $2)" >&2; exit 1; }; }
need gs ghostscript
need pdftocairo poppler-utils
need pdflatex texlive-latex-base
need lualatex texlive-luatex

for n in art newsletter; do
    [ -s "$out/$n.pdf" ] || gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile="$out/$n.pdf" "$src/$n.ps"
done
tex() { # engine output
    [ -s "$out/$2.pdf" ] && return 0
    work=$(mktemp -d)
    (cd "$work" && "$1" -interaction=batchmode -jobname="$2" "$src/colour.tex" >/dev/null)
    cp "$work/$2.pdf" "$out/$2.pdf"
    rm -rf "$work"
}
tex pdflatex colour-pdftex
tex lualatex colour-luatex
for n in art newsletter; do
    [ -s "$out/$n-cairo.pdf" ] || pdftocairo -pdf "$out/$n.pdf" "$out/$n-cairo.pdf"
done
[ -s "$out/colour-cairo.pdf" ] || pdftocairo -pdf "$out/colour-pdftex.pdf" "$out/colour-cairo.pdf"
ls "$out"/*.pdf
