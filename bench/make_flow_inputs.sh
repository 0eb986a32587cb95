#!/bin/sh
# Makes the document pairs that flow_bench runs the user flows on: two
# versions of each document, made by other programs (the files are large
# and stay out of the repository):
#
#   bench/make_flow_inputs.sh [folder [PAGES...]]
#       folder: default $TMPDIR/vorn-flow-bench, else /tmp/vorn-flow-bench;
#       PAGES: the leaflets' page counts (default 1 10 100); the long ones
#       for the scaling figures: 10 100 1000 2000 (and 10000)
#
# Made, one folder per pair, each holding NAME-v1.pdf (the old version) and
# NAME-v2.pdf (the new one):
#   leaflet-1, leaflet-10, leaflet-100 (leaflet-N)   Ghostscript from PostScript written
#       here: letter pages in CMYK with two spot inks (Leaf Green, Gold),
#       vector art whose inks touch (a cyan band against a magenta block, a
#       spot disc on a yellow square, a gold box against a cyan tint, white
#       type knocked out of the band) and 36 lines of text. Version 1 went
#       to press trapped (each page holds a trap between the cyan band and
#       the magenta block, with its marks, as samples/ps/job-v1.ps); version
#       2 has no traps and edits every page a little: a word of its text,
#       and on every other page the magenta block turns red and the disc
#       grows.
#   report-10   pdfLaTeX (color.sty, CMYK): ten pages of sections, text and
#       colour rules that touch; version 2 changes a word on every page and
#       one rule's colour on every other page (made only with the default
#       page counts, and skipped with a note when pdflatex is missing).
# Pairs already there are kept.
set -e
out=${1:-${TMPDIR:-/tmp}/vorn-flow-bench}
[ $# -gt 0 ] && shift
sizes=${*:-1 10 100}
mkdir -p "$out"
need() { command -v "$1" >/dev/null 2>&1 || { echo "$1 is needed (apt-get install $2)" >&2; exit 1; }; }
need gs ghostscript

leaflet() { # pages version(1|2) output
    [ -s "$3" ] && return 0
    ps="${3%.pdf}.ps"
    cat > "$ps" <<PS
%!PS
/pages $1 def /v2 $([ "$2" = 2 ] && echo true || echo false) def
/Green [/Separation (Leaf Green) /DeviceCMYK {dup 0.7 mul exch 0 exch dup 0.9 mul exch 0.1 mul}] def
/Gold [/Separation /Gold /DeviceCMYK {0 exch dup 0.3 mul exch 0.9 mul 0}] def
/words [(prepress) (separation) (trapping) (overprint) (colorant) (halftone) (screen) (plate)
        (registration) (bleed) (imposition) (proof) (spot) (process) (knockout) (choke) (spread)] def
/seed 7 def
/rnd { /seed seed 1103515245 mul 12345 add 2147483647 and def seed -16 bitshift } def
/str 12 string def
<< /PageSize [612 792] >> setpagedevice
1 1 pages {
  /pg exch def /odd pg 2 mod 1 eq def
  0 0 0 0.05 setcmykcolor 36 36 540 720 rectfill
  0 0 0 1 setcmykcolor /Helvetica-Bold findfont 20 scalefont setfont
  54 720 moveto (Catalogue, page ) show pg str cvs show
  % A cyan band, a magenta block against it (red in version 2 on odd pages).
  % Version 1 went to press trapped: each page says it holds traps, the band
  % and the block carry object marks and the trap between them a trap mark.
  v2 not { [{ThisPage} << /VORN_Tools << /HasTraps true >> >> /PUT pdfmark [/VORN_o1 /BMC pdfmark } if
  1 0 0 0 setcmykcolor 54 600 300 90 rectfill
  v2 not { [/EMC pdfmark [/VORN_o2 /BMC pdfmark } if
  v2 odd and { 0 1 1 0 } { 0 1 0 0 } ifelse setcmykcolor 354 600 90 90 rectfill
  v2 not {
    [/EMC pdfmark
    [/VORN_t1_2 << /P (!!0 0.25 0.25 5 ,*** ~.4) >> /BDC pdfmark
    1 1 0 0 setcmykcolor 353.5 600 1 90 rectfill
    [/EMC pdfmark
  } if
  % White type knocked out of the band.
  0 0 0 0 setcmykcolor /Helvetica-Bold findfont 28 scalefont setfont 70 630 moveto (NEW SEASON) show
  % A spot disc on a yellow square.
  0 0 1 0 setcmykcolor 450 600 108 90 rectfill
  Green setcolorspace 1 setcolor newpath 504 645 v2 odd and { 38 } { 34 } ifelse 0 360 arc fill
  % A gold box against a cyan tint, a black rule under them.
  Gold setcolorspace 1 setcolor 54 520 200 60 rectfill
  0.6 0 0 0 setcmykcolor 254 520 200 60 rectfill
  0 0 0 1 setcmykcolor 1 setlinewidth 54 510 moveto 558 510 lineto stroke
  % The text: one word differs in version 2.
  /Times-Roman findfont 10 scalefont setfont
  0 1 35 {
    /ln exch def 54 490 ln 12 mul sub moveto
    0 1 11 { /w exch def words rnd words length mod get
      v2 ln pg 36 mod eq and w 4 eq and { pop (changed) } if show ( ) show } for
  } for
  showpage
} for
PS
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress -sOutputFile="$3" "$ps"
    rm -f "$ps"
}

report() { # pages version(1|2) output
    [ -s "$3" ] && return 0
    dir=$(dirname "$3") name=$(basename "$3" .pdf)
    {
        cat <<'TEX'
\documentclass[11pt]{article}
\usepackage{color}
\definecolor{cy}{cmyk}{1,0,0,0}
\definecolor{ma}{cmyk}{0,1,0,0}
\definecolor{re}{cmyk}{0,1,1,0}
\definecolor{ye}{cmyk}{0,0,1,0}
\definecolor{ti}{cmyk}{0.4,0,0,0}
\pagestyle{plain}
\begin{document}
TEX
        p=1
        while [ "$p" -le "$1" ]; do
            second=ma
            [ "$2" = 2 ] && [ $((p % 2)) = 1 ] && second=re
            word=registration
            [ "$2" = 2 ] && word=changed
            cat <<TEX
\section*{Section $p: proofing the plates}
\noindent\textcolor{cy}{\rule{6cm}{1.5cm}}\textcolor{$second}{\rule{3cm}{1.5cm}}\textcolor{ye}{\rule{3cm}{1.5cm}}\par
\noindent\colorbox{ti}{\textcolor{ma}{\bfseries Inks that touch need traps on press.}}\par\medskip
TEX
            l=1
            while [ "$l" -le 5 ]; do
                echo "Paragraph $l of section $p. Trapping spreads the lighter ink under the darker one so that a small"
                echo "misregistration of the plates leaves no gap; the $word marks, the bleed and the imposition are"
                echo "checked on the proof before the plates are made. Overprint and knockout decide which inks print"
                echo "where two objects meet, and a choke pulls the lighter colour into the darker object instead."
                echo
                l=$((l + 1))
            done
            printf '%s\n' '\newpage'
            p=$((p + 1))
        done
        printf '%s\n' '\end{document}'
    } > "$dir/$name.tex"
    (cd "$dir" && SOURCE_DATE_EPOCH=1767225600 pdflatex -interaction=batchmode "$name.tex" >/dev/null) ||
        { echo "pdflatex failed for $dir/$name.tex" >&2; exit 1; }
    rm -f "$dir/$name.tex" "$dir/$name.aux" "$dir/$name.log"
}

for n in $sizes; do
    mkdir -p "$out/leaflet-$n"
    for v in 1 2; do leaflet "$n" "$v" "$out/leaflet-$n/leaflet-v$v.pdf"; done
done
if [ $# -eq 0 ]; then
    if command -v pdflatex >/dev/null 2>&1; then
        mkdir -p "$out/report-10"
        for v in 1 2; do report 10 "$v" "$out/report-10/report-v$v.pdf"; done
    else
        echo "report-10 skipped: pdflatex is needed (apt-get install texlive-latex-base)" >&2
    fi
fi
echo "$out"
