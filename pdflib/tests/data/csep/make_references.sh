#!/bin/sh
# Makes the composite PDFs and Ghostscript's separations of their pages that
# the separation comparison test reads. Run in this folder:
#   sh make_references.sh
# Needs Ghostscript (ps2pdf, gs), qpdf, python3, and /usr/share/doc's
# texlive-doc files for tex_page.pdf.
set -e
ps2pdf vector.ps vector.pdf
ps2pdf images.ps images.pdf
ps2pdf shadings.ps shadings.pdf
ps2pdf structure.ps structure.pdf
python3 make_smask.py
python3 crop_page.py /usr/share/doc/texlive-doc/bibtex/base/btxdoc.pdf 1 130 350 tex_page.pdf
python3 crop_page.py ../realfiles/cairo_drawing.pdf 1 138 271 cairo_page.pdf --no-group
rm -rf ref && mkdir ref
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Pages with RGB colours: device colours by formula with full black
# generation and undercolour removal (no colour management), the conversion
# the separation applies. That mode ignores overprint mode 1, so the pages of
# CMYK, gray and spot colours keep Ghostscript's default colour management
# (its CMYK output of CMYK input is unchanged, gray goes to black alone).
for pdf in vector:cmyk images:rgb shadings:cmyk structure:cmyk smask:rgb tex_page:cmyk cairo_page:rgb; do
  kind=${pdf#*:}
  pdf=${pdf%:*}
  if [ "$kind" = rgb ]; then fast=-dUseFastColor; else fast=; fi
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffsep -r150 -sCompression=none $fast \
     -sOutputFile="$tmp/$pdf-%d.tif" -c "{} setblackgeneration {} setundercolorremoval" -f "$pdf.pdf"
  for tif in "$tmp/$pdf"-*\(*\).tif; do
    base=$(basename "$tif" .tif)           # name-page(Ink)
    page=${base%%(*}
    ink=${base#*(}
    ink=${ink%)}
    python3 tiff_to_pgm.py "$tif" "ref/$page-$ink.pgm.gz"
  done
done
