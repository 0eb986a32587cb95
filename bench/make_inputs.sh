#!/bin/sh
# Makes the real documents that the page-rendering and object-walk
# benchmarks read, with tools from Debian (Ghostscript, poppler's pdftocairo,
# qpdf). The files are large and stay out of the repository:
#
#   bench/make_inputs.sh [folder]      (default $TMPDIR/vorn-bench, else /tmp/vorn-bench)
#
# Made: text-N.pdf (N = 1000, 4000, 16000 text pages, Ghostscript), text.pdf
# (40 pages), text-cairo.pdf (the same through pdftocairo), text-objstm.pdf
# (the same with object and cross-reference streams by qpdf), images.pdf
# (pages of colour images), scanned.pdf (page-size 1-bit and grey scans),
# forms.pdf (pages of form fields with an interactive form), text50.pdf (50
# pages of pdfTeX text, when pdflatex is there) and annots.pdf
# (pages full of links, notes and markup annotations). Files already there
# are kept.
set -e
out=${1:-${TMPDIR:-/tmp}/vorn-bench}
mkdir -p "$out"
need() { command -v "$1" >/dev/null 2>&1 || { echo "$1 is needed (apt-get install $2)" >&2; exit 1; }; }
need gs ghostscript
need qpdf qpdf
need pdftocairo poppler-utils

gsrun() { # output, PostScript file
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile="$1" "$2"
}

# Text pages: 60 lines of changing words in two fonts.
text() { # pages output
    [ -s "$2" ] && return 0
    cat > "$out/text.ps" <<PS
%!PS
/Times-Roman findfont 10 scalefont /F1 exch def
/Helvetica-Bold findfont 14 scalefont /F2 exch def
/words [(prepress) (separation) (trapping) (overprint) (colorant) (halftone) (screen) (plate)
        (registration) (bleed) (imposition) (proof) (spot) (process) (knockout) (choke) (spread)] def
/seed 1 def
/rnd { /seed seed 1103515245 mul 12345 add 2147483647 and def seed -16 bitshift } def
1 1 $1 {
  /pg exch def
  F2 setfont 72 740 moveto (Chapter ) show pg 10 string cvs show
  F1 setfont
  0 1 59 {
    /ln exch def 72 720 ln 11 mul sub moveto
    0 1 11 { pop words rnd words length mod get show ( ) show } for
  } for
  showpage
} for
PS
    gsrun "$2" "$out/text.ps"
}
for n in 1000 4000 16000; do text $n "$out/text-$n.pdf"; done
text 40 "$out/text.pdf"
[ -s "$out/text-cairo.pdf" ] || pdftocairo -pdf "$out/text.pdf" "$out/text-cairo.pdf"
[ -s "$out/text-objstm.pdf" ] || qpdf --object-streams=generate "$out/text.pdf" "$out/text-objstm.pdf"

# Colour images: four 400 x 300 pictures a page, made by a procedure.
if [ ! -s "$out/images.pdf" ]; then
cat > "$out/images.ps" <<'PS'
%!PS
/row 1200 string def
1 1 12 {
  /pg exch def
  0 1 3 {
    /k exch def
    gsave 50 k 2 mod 260 mul add 420 k 2 idiv 330 mul sub translate 250 188 scale
    /y 0 def
    400 300 8 [400 0 0 -300 0 300]
    { 0 1 399 { /x exch def
        row x 3 mul x y add pg mul k add 255 and put
        row x 3 mul 1 add x y sub abs pg add 255 and put
        row x 3 mul 2 add x y mul 64 idiv pg k mul add 255 and put } for
      /y y 1 add def row }
    false 3 colorimage
    grestore
  } for
  showpage
} for
PS
gsrun "$out/images.pdf" "$out/images.ps"
fi

# Scans: a page-size 1-bit image (300 dpi) and a grey one (150 dpi) a page.
if [ ! -s "$out/scanned.pdf" ]; then
cat > "$out/scanned.ps" <<'PS'
%!PS
/bits 319 string def
/grey 1275 string def
/seed 7 def
/rnd { /seed seed 1103515245 mul 12345 add 2147483647 and def seed -16 bitshift } def
1 1 10 {
  /pg exch def
  gsave 0 0 translate 612 792 scale
  pg 2 mod 0 eq {
    /y 0 def
    1275 1650 8 [1275 0 0 -1650 0 1650]
    { 0 1 1274 { /x exch def grey x 200 x y add 16 idiv 2 mod 40 mul add rnd 31 and sub put } for /y y 1 add def grey }
    image
  } {
    /y 0 def
    2550 3300 1 [2550 0 0 -3300 0 3300]
    { 0 1 318 { /x exch def bits x y 40 mod 30 lt x 40 mod 30 lt and { rnd 255 and } { 255 } ifelse put } for
      /y y 1 add def bits }
    image
  } ifelse
  grestore
  showpage
} for
PS
gsrun "$out/scanned.pdf" "$out/scanned.ps"
fi

# Form fields: 60 text fields and check boxes a page in an interactive form.
if [ ! -s "$out/forms.pdf" ]; then
{
echo '%!PS'
echo '/Helvetica findfont 9 scalefont setfont'
echo '[ /_objdef {fields} /type /array /OBJ pdfmark'
p=1
while [ $p -le 30 ]; do
  i=0
  while [ $i -lt 60 ]; do
    x=$(( 60 + (i % 3) * 180 )); y=$(( 740 - (i / 3) * 34 ))
    echo "$x $(( y + 14 )) moveto (Field $p.$i) show"
    if [ $(( i % 4 )) -eq 3 ]; then
      echo "[ /_objdef {w${p}_$i} /Subtype /Widget /Rect [$x $y $(( x + 12 )) $(( y + 12 ))] /FT /Btn /T (c${p}_$i) /V /Off /AS /Off /F 4 /MK << /CA (4) >> /DA (/ZaDb 0 Tf 0 g) /ANN pdfmark"
    else
      echo "[ /_objdef {w${p}_$i} /Subtype /Widget /Rect [$x $y $(( x + 150 )) $(( y + 12 ))] /FT /Tx /T (t${p}_$i) /V (value $p $i) /DA (/Helv 9 Tf 0 g) /F 4 /MK << /BC [0 0 1] >> /ANN pdfmark"
    fi
    echo "[ {fields} {w${p}_$i} /APPEND pdfmark"
    i=$(( i + 1 ))
  done
  echo 'showpage'
  p=$(( p + 1 ))
done
echo '[ {Catalog} << /AcroForm << /Fields {fields} /DA (/Helv 0 Tf 0 g) /NeedAppearances true >> >> /PUT pdfmark'
} > "$out/forms.ps"
gsrun "$out/forms.pdf" "$out/forms.ps"
fi

# Annotations: 100 links, notes, squares and highlights a page.
if [ ! -s "$out/annots.pdf" ]; then
{
echo '%!PS'
echo '/Times-Roman findfont 8 scalefont setfont'
p=1
while [ $p -le 40 ]; do
  i=0
  while [ $i -lt 100 ]; do
    x=$(( 40 + (i % 5) * 110 )); y=$(( 750 - (i / 5) * 36 ))
    echo "$x $(( y + 4 )) moveto (item $p.$i) show"
    case $(( i % 4 )) in
      0) echo "[ /Rect [$x $y $(( x + 90 )) $(( y + 14 ))] /Border [0 0 1] /Action << /Subtype /URI /URI (https://example.invalid/$p/$i) >> /Subtype /Link /ANN pdfmark" ;;
      1) echo "[ /Rect [$x $y $(( x + 20 )) $(( y + 20 ))] /Contents (note $p $i) /Title (reviewer) /Open false /Subtype /Text /ANN pdfmark" ;;
      2) echo "[ /Rect [$x $y $(( x + 90 )) $(( y + 14 ))] /Contents (box $p $i) /C [1 0 0] /Subtype /Square /ANN pdfmark" ;;
      3) echo "[ /Rect [$x $y $(( x + 90 )) $(( y + 14 ))] /QuadPoints [$x $(( y + 14 )) $(( x + 90 )) $(( y + 14 )) $x $y $(( x + 90 )) $y] /C [1 1 0] /Contents (mark $p $i) /Subtype /Highlight /ANN pdfmark" ;;
    esac
    i=$(( i + 1 ))
  done
  echo 'showpage'
  p=$(( p + 1 ))
done
} > "$out/annots.ps"
gsrun "$out/annots.pdf" "$out/annots.ps"
fi
[ -s "$out/forms-objstm.pdf" ] || qpdf --object-streams=generate "$out/forms.pdf" "$out/forms-objstm.pdf"
[ -s "$out/annots-cairo.pdf" ] || pdftocairo -pdf "$out/annots.pdf" "$out/annots-cairo.pdf"
# pdfTeX text: 50 pages of generated paragraphs with section titles.
if [ ! -s "$out/text50.pdf" ] && command -v pdflatex >/dev/null 2>&1; then
  tex=$(mktemp -d)
  {
    printf '%s\n' '\documentclass{article}' '\begin{document}'
    s=1
    for sec in $(seq 1 70); do
      printf '\\section{Plates and inks %d}\n' "$sec"
      for par in 1 2 3 4 5 6; do
        line=""
        for w in $(seq 1 70); do
          s=$(( (s * 1103515245 + 12345) % 2147483648 ))
          case $(( s / 65536 % 9 )) in
            0) line="$line separation" ;; 1) line="$line overprint" ;; 2) line="$line knockout" ;;
            3) line="$line colorant" ;; 4) line="$line halftone" ;; 5) line="$line registration" ;;
            6) line="$line plate" ;; 7) line="$line proof" ;; *) line="$line spot" ;;
          esac
        done
        echo "$line."
        echo
      done
    done
    printf '%s\n' '\end{document}'
  } > "$tex/text50.tex"
  (cd "$tex" && pdflatex -interaction=batchmode text50.tex >/dev/null && qpdf --empty --pages text50.pdf 1-50 -- "$out/text50.pdf")
  rm -rf "$tex"
fi
rm -f "$out"/*.ps
ls -l "$out"
