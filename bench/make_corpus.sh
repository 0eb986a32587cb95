#!/bin/sh
# Gathers and makes the real documents that the content-parsing benchmark
# (content_bench) reads: PDFs written by other programs, most of them text.
# They are large and stay out of the repository:
#
#   bench/make_corpus.sh [folder]   (default $TMPDIR/vorn-corpus, else /tmp/vorn-corpus)
#
# Made or gathered (files already there are kept; a source that is missing
# on this machine is skipped with a word on stderr):
#   tex-*.pdf     TeX's own manuals from Debian's texlive doc packages
#                 (pdfTeX, LuaTeX, dvipdfmx and XeTeX made), and two documents
#                 written here, set with pdflatex and lualatex;
#   gs-*.pdf      Ghostscript (ps2pdf) from PostScript: manual pages set by
#                 groff, a LaTeX document through dvips, and TeX manuals
#                 printed to PostScript by pdftops;
#   std-*.pdf     manual pages in the standard fonts, not embedded: groff's
#                 PDF output, the same without widths in its font
#                 dictionaries, and Ghostscript leaving the fonts out;
#   office-*.pdf  LibreOffice (soffice --convert-to pdf) from licence texts
#                 and from a styled .fodt document written here;
#   cairo-*.pdf   pdftocairo -pdf of some of the above.
# The list of files made is printed at the end (one path a line), the
# order the benchmark takes them in.
set -e
out=${1:-${TMPDIR:-/tmp}/vorn-corpus}
mkdir -p "$out"
out=$(cd "$out" && pwd)
need() { command -v "$1" >/dev/null 2>&1 || { echo "$1 is needed (apt-get install $2)" >&2; exit 1; }; }
need gs ghostscript
need pdftocairo poppler-utils
need pdftops poppler-utils
skip() { echo "skipped: $*" >&2; }

# TeX's manuals as Debian ships them.
doc=/usr/share/doc/texlive-doc
for f in \
    luatex/base/luatex.pdf pdftex/manual/pdftex-a.pdf texlive/texlive-en/texlive-en.pdf kpathsea/kpathsea.pdf \
    web2c/web2c.pdf dvips/dvips.pdf etex/base/etex_man.pdf bibtex/base/btxdoc.pdf bibtex/base/btxhak.pdf \
    support/makeindex/makeindex.pdf support/makeindex/ind.pdf fonts/amsfonts/amsfonts.pdf \
    fonts/amsfonts/amssymb.pdf fonts/amsfonts/amsfndoc.pdf lualatex/lualatex-doc/lualatex-doc.pdf \
    optex/base/optex-doc.pdf fonts/modes/modes.pdf texlive/tlbuild/tlbuild.pdf generic/enctex/encdoc-e.pdf \
    generic/iftex/iftex.pdf latex/mflogo/mflogo.pdf luatex/luaotfload/luaotfload-latex.pdf \
    luatex/lualibs/lualibs.pdf luatex/luatexbase/luatexbase.pdf lualatex/luacode/luacode.pdf \
    luatex/nodetree/nodetree.pdf dvipdfmx/dvipdfmx.pdf dvipdfm/dvipdfm.pdf lualatex/lua-ul/lua-ul.pdf \
    latex/ifplatform/ifplatform.pdf; do
    name=tex-$(basename "$f")
    if [ -s "$out/$name" ]; then continue; fi
    if [ -s "$doc/$f" ]; then cp "$doc/$f" "$out/$name"; else skip "$doc/$f"; fi
done

# Two documents written here: text in several fonts, maths, a table, lists.
texsource() { # output.tex
    cat > "$1" <<'TEX'
\documentclass[11pt]{article}
\usepackage[T1]{fontenc}
\usepackage{lmodern}
\usepackage{amsmath,amssymb}
\begin{document}
\section{Plates and inks}
\newcount\n \n=0
\loop
The \textbf{separation} of a page into plates gives one \emph{printing plate} per ink;
each plate carries the \texttt{tints} of its ink, and \textsc{Registration} marks line the
plates up on the press. Where two inks meet, a small \textit{trap} of the lighter ink is
spread under the darker one, so that a slip of the plates shows no paper.
\[ \int_0^1 f(x)\,dx \approx \sum_{i=1}^{n} w_i f(x_i), \qquad \alpha+\beta\le\gamma \]
\begin{tabular}{|l|r|r|}\hline Ink & Tint & Angle \\\hline Cyan & 0.40 & 15 \\ Magenta & 0.25 & 75 \\
Yellow & 0.10 & 0 \\ Black & 1.00 & 45 \\\hline\end{tabular}
\begin{itemize}\item overprint of black text \item knockout of spot colours \item choke and spread\end{itemize}
\advance\n by 1 \ifnum\n<60 \repeat
\end{document}
TEX
}
texrun() { # engine output-name
    [ -s "$out/$2" ] && return 0
    if ! command -v "$1" >/dev/null 2>&1; then skip "$1"; return 0; fi
    t=$(mktemp -d)
    texsource "$t/doc.tex"
    (cd "$t" && "$1" -interaction=batchmode doc.tex >/dev/null 2>&1) || true
    if [ -s "$t/doc.pdf" ]; then cp "$t/doc.pdf" "$out/$2"; else skip "$1"; fi
    rm -rf "$t"
}
texrun pdflatex tex-written-pdflatex.pdf
texrun lualatex tex-written-lualatex.pdf

# Ghostscript from PostScript.
ps2() { # input.ps output.pdf
    gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -sOutputFile="$2" "$1"
}
if command -v groff >/dev/null 2>&1; then
    for m in bash ls tar find grep sed gs qpdf make ssh groff curl; do
        [ -s "$out/gs-man-$m.pdf" ] && continue
        src=$(ls /usr/share/man/man1/$m.1.gz 2>/dev/null | head -1)
        if [ -z "$src" ]; then skip "man page $m"; continue; fi
        zcat "$src" | groff -t -man -Tps > "$out/man.ps" 2>/dev/null || true
        if [ -s "$out/man.ps" ]; then ps2 "$out/man.ps" "$out/gs-man-$m.pdf"; else skip "groff $m"; fi
        rm -f "$out/man.ps"
    done
else skip groff; fi
if [ ! -s "$out/gs-dvips-latex.pdf" ]; then
    if command -v latex >/dev/null 2>&1 && command -v dvips >/dev/null 2>&1; then
        t=$(mktemp -d)
        texsource "$t/doc.tex"
        (cd "$t" && latex -interaction=batchmode doc.tex >/dev/null 2>&1 && dvips -q doc.dvi -o doc.ps) || true
        if [ -s "$t/doc.ps" ]; then ps2 "$t/doc.ps" "$out/gs-dvips-latex.pdf"; else skip "latex and dvips"; fi
        rm -rf "$t"
    else skip "latex and dvips"; fi
fi
for f in etex_man kpathsea btxdoc iftex; do
    [ -s "$out/gs-pdftops-$f.pdf" ] && continue
    [ -s "$out/tex-$f.pdf" ] || continue
    pdftops "$out/tex-$f.pdf" "$out/pdftops.ps" && ps2 "$out/pdftops.ps" "$out/gs-pdftops-$f.pdf"
    rm -f "$out/pdftops.ps"
done

# The standard fonts, not embedded: manual pages set by groff's own PDF
# output and by Ghostscript told to leave them out, and the groff pages once
# more with font dictionaries that give no widths (as the standard fonts may
# go, and as small writers leave them), so that every advance comes from the
# font program found for the name.
if command -v groff >/dev/null 2>&1 && echo | groff -Tpdf >/dev/null 2>&1; then
    for m in bash tar find; do
        src=$(ls /usr/share/man/man1/$m.1.gz 2>/dev/null | head -1)
        if [ -z "$src" ]; then skip "man page $m"; continue; fi
        if [ ! -s "$out/std-groff-$m.pdf" ]; then
            zcat "$src" | groff -t -man -Tpdf > "$out/std-groff-$m.pdf" 2>/dev/null || rm -f "$out/std-groff-$m.pdf"
        fi
        if [ -s "$out/std-groff-$m.pdf" ] && [ ! -s "$out/std-nowidths-$m.pdf" ] && command -v fix-qdf >/dev/null 2>&1; then
            qpdf --qdf --object-streams=disable "$out/std-groff-$m.pdf" - |
                sed -e '/^  \/Widths \[$/,/^  \]$/d' -e '/^  \/Widths [0-9]* 0 R$/d' \
                    -e '/^  \/FirstChar /d' -e '/^  \/LastChar /d' -e '/^  \/FontDescriptor [0-9]* 0 R$/d' |
                fix-qdf > "$out/std-nowidths-$m.pdf" || rm -f "$out/std-nowidths-$m.pdf"
        fi
        if [ ! -s "$out/std-gs-$m.pdf" ]; then
            zcat "$src" | groff -t -man -Tps > "$out/man.ps" 2>/dev/null || true
            if [ -s "$out/man.ps" ]; then
                gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -dEmbedAllFonts=false \
                    -sOutputFile="$out/std-gs-$m.pdf" "$out/man.ps"
            else skip "groff $m"; fi
            rm -f "$out/man.ps"
        fi
    done
else skip "groff -Tpdf (apt-get install groff)"; fi

# LibreOffice from licence texts and from a styled document.
if command -v soffice >/dev/null 2>&1; then
    office() { # source output-name
        [ -s "$out/$2" ] && return 0
        t=$(mktemp -d)
        cp "$1" "$t/$(basename "$1")"
        (cd "$t" && HOME="$t" soffice --headless --convert-to pdf "$(basename "$1")" >/dev/null 2>&1) || true
        pdf=$(ls "$t"/*.pdf 2>/dev/null | head -1)
        if [ -n "$pdf" ] && [ -s "$pdf" ]; then cp "$pdf" "$out/$2"; else skip "soffice $1"; fi
        rm -rf "$t"
    }
    for l in GPL-3 LGPL-2.1 Apache-2.0 MPL-2.0 GFDL-1.3 Artistic; do
        if [ -s "/usr/share/common-licenses/$l" ]; then
            t=$(mktemp -d)
            cp "/usr/share/common-licenses/$l" "$t/$l.txt"
            office "$t/$l.txt" "office-$l.pdf"
            rm -rf "$t"
        fi
    done
    t=$(mktemp -d)
    {
        cat <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
 <style:font-face style:name="DejaVu Serif" svg:font-family="'DejaVu Serif'" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>
 <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>
 <style:font-face style:name="DejaVu Sans Mono" svg:font-family="'DejaVu Sans Mono'" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/>
</office:font-face-decls>
<office:automatic-styles>
 <style:style style:name="Body" style:family="paragraph"><style:text-properties style:font-name="DejaVu Serif" fo:font-size="10pt"/></style:style>
 <style:style style:name="Head" style:family="paragraph"><style:text-properties style:font-name="DejaVu Sans" fo:font-size="14pt" fo:font-weight="bold" fo:color="#1f4e79"/></style:style>
 <style:style style:name="Code" style:family="paragraph"><style:text-properties style:font-name="DejaVu Sans Mono" fo:font-size="9pt"/></style:style>
 <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
 <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic" fo:color="#a00000"/></style:style>
</office:automatic-styles>
<office:body><office:text>
XML
        i=1
        while [ $i -le 40 ]; do
            cat <<XML
<text:p text:style-name="Head">$i. Inks, plates and traps</text:p>
<text:p text:style-name="Body">The <text:span text:style-name="B">separation</text:span> of page $i gives one plate per ink; each plate carries the tints of its ink, and <text:span text:style-name="I">registration marks</text:span> line the plates up on the press. Where two inks meet, a trap of the lighter ink is spread under the darker one.</text:p>
<text:list><text:list-item><text:p text:style-name="Body">overprint of black text</text:p></text:list-item><text:list-item><text:p text:style-name="Body">knockout of spot colours on page $i</text:p></text:list-item></text:list>
<table:table table:name="T$i"><table:table-column table:number-columns-repeated="3"/>
<table:table-row><table:table-cell><text:p text:style-name="Body">Cyan</text:p></table:table-cell><table:table-cell><text:p text:style-name="Body">0.40</text:p></table:table-cell><table:table-cell><text:p text:style-name="Body">15°</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p text:style-name="Body">Magenta</text:p></table:table-cell><table:table-cell><text:p text:style-name="Body">0.25</text:p></table:table-cell><table:table-cell><text:p text:style-name="Body">75°</text:p></table:table-cell></table:table-row>
</table:table>
<text:p text:style-name="Code">trap width = 0.25 pt; choke = $i</text:p>
XML
            i=$((i + 1))
        done
        echo '</office:text></office:body></office:document>'
    } > "$t/styled.fodt"
    office "$t/styled.fodt" office-styled.pdf
    rm -rf "$t"
else skip soffice; fi

# cairo from some of the above.
for f in tex-btxdoc tex-iftex tex-written-pdflatex gs-man-tar office-GPL-3 office-styled tex-kpathsea; do
    [ -s "$out/cairo-$f.pdf" ] && continue
    [ -s "$out/$f.pdf" ] || continue
    pdftocairo -pdf "$out/$f.pdf" "$out/cairo-$f.pdf" 2>/dev/null || skip "pdftocairo $f"
done

ls "$out"/*.pdf
