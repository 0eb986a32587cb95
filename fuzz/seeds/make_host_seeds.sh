#!/usr/bin/env bash
# Writes the seeds of the fuzz targets that open whole PDF files through the
# host (pagetree_fuzz, outline_fuzz, optcontent_fuzz): small real files made
# by pdfTeX, Ghostscript and cairo (pdftocairo), and damaged page trees and
# outlines written by hand and rewritten by qpdf. Run from the repository
# root; needs pdflatex (with hyperref), gs, pdftocairo and qpdf. The files are
# kept in git: CTest replays them without this script.
set -euo pipefail
cd "$(dirname "$0")"
export SOURCE_DATE_EPOCH=1700000000 FORCE_SOURCE_DATE=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# pdfTeX: nine pages of rules only (no fonts): a nested page tree, page
# labels i-iii then 1-6, bookmarks two levels deep and named destinations
# (the /Names /Dests tree).
cat > "$work/pages.tex" <<'TEX'
\pdfcompresslevel=9 \pdfobjcompresslevel=2
\documentclass{article}
\usepackage[pdfpagelabels,bookmarks,bookmarksopen]{hyperref}
\pagestyle{empty}
\begin{document}
\pagenumbering{roman}
\pdfbookmark[0]{Front}{front}\rule{1cm}{1cm}\newpage
\rule{2cm}{1cm}\newpage
\hypertarget{third}{}\rule{3cm}{1cm}\newpage
\pagenumbering{arabic}
\pdfbookmark[0]{Body}{body}\rule{1cm}{2cm}\newpage
\pdfbookmark[1]{Part A}{parta}\rule{1cm}{3cm}\newpage
\pdfbookmark[1]{Part B}{partb}\rule{1cm}{4cm}\newpage
\hyperlink{third}{\rule{1cm}{5cm}}\newpage
\pdfbookmark[0]{End}{end}\rule{1cm}{6cm}\newpage
\rule{1cm}{7cm}
\end{document}
TEX

# pdfTeX: optional content written with its primitives: two groups (one with
# a usage dictionary), a membership dictionary, the default configuration
# with /Order, /OFF, /RBGroups, /Locked and /AS, and an alternate one.
cat > "$work/layers.tex" <<'TEX'
\pdfcompresslevel=9 \pdfobjcompresslevel=0
\pdfoutput=1
\immediate\pdfobj{<< /Type /OCG /Name (Front) /Intent [/View /Design]
  /Usage << /Print << /PrintState /ON >> /View << /ViewState /ON >> /Zoom << /min 0 /max 10 >> >> >>}
\edef\front{\the\pdflastobj}
\immediate\pdfobj{<< /Type /OCG /Name (Back) >>}
\edef\back{\the\pdflastobj}
\immediate\pdfobj{<< /Type /OCMD /OCGs [\front\space 0 R \back\space 0 R] /P /AnyOn >>}
\edef\either{\the\pdflastobj}
\pdfcatalog{/OCProperties << /OCGs [\front\space 0 R \back\space 0 R]
  /D << /Name (Default) /BaseState /ON /OFF [\back\space 0 R] /Order [(Layers) \front\space 0 R [\back\space 0 R]]
        /RBGroups [[\front\space 0 R \back\space 0 R]] /Locked [\front\space 0 R] /ListMode /VisiblePages
        /AS [<< /Event /Print /OCGs [\front\space 0 R] /Category [/Print] >>] >>
  /Configs [<< /Name (Print) /BaseState /OFF /ON [\front\space 0 R] /Intent /All >>] >>}
\edef\resources{\noexpand\pdfpageresources{/Properties << /OC1 \front\space 0 R /OC2 \back\space 0 R
  /MC0 \either\space 0 R >>}}\resources
\pdfpagewidth=100bp \pdfpageheight=100bp
\shipout\hbox{\pdfliteral{/OC /OC1 BDC 1 0 0 rg 10 10 30 30 re f EMC /OC /OC2 BDC 0 0 1 rg 50 50 30 30 re f EMC
  /OC /MC0 BDC 0 g 40 40 20 20 re f EMC}}
\end
TEX

(cd "$work" && pdflatex -interaction=batchmode pages.tex >/dev/null && pdflatex -interaction=batchmode pages.tex >/dev/null)
(cd "$work" && pdftex -interaction=batchmode layers.tex >/dev/null)

# Ghostscript: three pages of rectangles with page labels, an outline and a
# named destination made by pdfmark; cairo's rewrite of it (no outline).
cat > "$work/marks.ps" <<'PS'
%!PS
[ /Title (One) /Page 1 /OUT pdfmark
[ /Count -1 /Title (Two) /Page 2 /OUT pdfmark
[ /Title (Three) /Page 3 /View [/XYZ 0 100 null] /OUT pdfmark
[ /Dest /second /Page 2 /View [/Fit] /DEST pdfmark
[ {Catalog} << /PageLabels << /Nums [0 << /S /A >> 2 << /P (x-) /S /r /St 4 >>] >> >> /PUT pdfmark
<< /PageSize [144 144] >> setpagedevice
1 0 0 setrgbcolor 10 10 50 50 rectfill showpage
0 1 0 setrgbcolor 20 20 50 50 rectfill showpage
0 0 1 setrgbcolor 30 30 50 50 rectfill showpage
PS
gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -o "$work/gs_marks.pdf" "$work/marks.ps"
pdftocairo -pdf "$work/gs_marks.pdf" "$work/cairo_marks.pdf"

# Damaged files, written by hand (qpdf makes the cross-reference table).
hand() {  # name, then one object per argument (object 1 is the catalog)
    local name=$1
    shift
    {
        echo "%PDF-1.5"
        local n=1
        for body in "$@"; do
            printf '%d 0 obj\n%s\nendobj\n' "$n" "$body"
            n=$((n + 1))
        done
        printf 'trailer << /Root 1 0 R /Size %d >>\n%%%%EOF\n' "$n"
    } > "$work/$name.src"
    qpdf --static-id "$work/$name.src" "$work/$name.pdf" 2>/dev/null || [ $? -eq 3 ]
}
page='<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>'
hand tree_loop '<< /Type /Catalog /Pages 2 0 R >>' \
    '<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] /Count 2 >>' "$page" "$page"
hand catalog_kid '<< /Type /Catalog /Pages 2 0 R >>' \
    '<< /Type /Pages /Kids [3 0 R 1 0 R 4 0 R] /Count 2 >>' "$page" "$page"
hand bad_counts '<< /Type /Catalog /Pages 2 0 R /PageLabels << /Nums [0 << /S /R >> 1 5 0 R] >> >>' \
    '<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 7 >>' \
    '<< /Type /Pages /Parent 2 0 R /Kids [6 0 R] /Count -3 >>' "$page" '<< /P (p) /St -2147483648 >>' \
    '<< /Type /Page /Parent 3 0 R /MediaBox [0 0 1e9 -5] /Rotate 45 >>'
hand outline_loop '<< /Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Dests << /a [3 0 R /Fit] /b << /D 9 >> >>
  /Names << /Dests << /Kids [8 0 R 8 0 R] >> >> >>' \
    '<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>' "$page" "$page" \
    '<< /Type /Outlines /First 6 0 R /Last 7 0 R /Count 2 >>' \
    '<< /Title (a) /Parent 5 0 R /Next 7 0 R /Dest /a /First 7 0 R >>' \
    '<< /Title (b) /Parent 5 0 R /Next 6 0 R /A << /S /GoTo /D (c) /Next [<< /S /GoTo /D [4 0 R /XYZ] >>] >> >>' \
    '<< /Limits [(c) (c)] /Names [(c) [4 0 R /FitH 5] 7 (d) (e) << /D 3 >>] >>'
hand layers_bad '<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R 4 0 R]
  /D << /Order [4 0 R [5 0 R [4 0 R]] 6] /ON 4 0 R /RBGroups [5 0 R] /AS [7] /BaseState /Maybe >>
  /Configs [<< /Order 5 0 R >> 3] >> >>' \
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>' \
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Properties << /A 4 0 R /B 6 0 R /C 5 0 R >> >> >>' \
    '<< /Type /OCG /Name 5 /Usage << /User << /Type /Ind /Name [(x) 3] >> /PageElement << /Subtype /Q >> >> >>' \
    '<< /Type /OCG /Name (B) /Intent 7 >>' \
    '<< /Type /OCMD /OCGs [4 0 R 6 0 R] /P /Some /VE [/And 4 0 R] >>'

cp "$work/pages.pdf" pagetree_fuzz/tex_labels_nested.pdf
cp "$work/gs_marks.pdf" pagetree_fuzz/gs_labels.pdf
cp "$work/cairo_marks.pdf" pagetree_fuzz/cairo_pages.pdf
cp "$work/tree_loop.pdf" "$work/catalog_kid.pdf" "$work/bad_counts.pdf" pagetree_fuzz/
cp "$work/pages.pdf" outline_fuzz/tex_bookmarks.pdf
cp "$work/gs_marks.pdf" outline_fuzz/gs_outline.pdf
cp "$work/outline_loop.pdf" outline_fuzz/
cp "$work/layers.pdf" optcontent_fuzz/tex_layers.pdf
cp "$work/layers_bad.pdf" optcontent_fuzz/
ls -l pagetree_fuzz outline_fuzz optcontent_fuzz
