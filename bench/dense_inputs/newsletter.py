#!/usr/bin/env python3
"""Writes a four-page newsletter as a flat OpenDocument text (.fodt) for
LibreOffice to turn into PDF: a coloured masthead on every page, articles in
three columns with coloured headings, tinted boxes with text on them, a
table with shaded cells and coloured rules.

    newsletter.py [--edit] > newsletter.fodt

--edit changes a few words and one box colour, as an editor would."""
import random
import sys

edit = "--edit" in sys.argv[1:]
rng = random.Random(11)
WORDS = ("ink plate press paper colour proof screen trapping register bleed spread choke overprint "
         "knockout separation halftone the of and a in with for to is on at by").split()


def sentence(n):
    words = [rng.choice(WORDS) for _ in range(n)]
    return " ".join(words).capitalize() + "."


def paragraph(k):
    return " ".join(sentence(rng.randint(8, 16)) for _ in range(k))


head = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
 <style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
 <style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
</office:font-face-decls>
<office:styles>
 <style:style style:name="Standard" style:family="paragraph">
  <style:paragraph-properties fo:text-align="justify" fo:margin-bottom="0.08in"/>
  <style:text-properties style:font-name="Liberation Serif" fo:font-size="9.5pt"/>
 </style:style>
 <style:style style:name="Masthead" style:family="paragraph">
  <style:paragraph-properties fo:background-color="#0b5fa5" fo:padding="0.12in" fo:margin-bottom="0.1in"/>
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="30pt" fo:font-weight="bold" fo:color="#ffffff"/>
 </style:style>
 <style:style style:name="Heading" style:family="paragraph">
  <style:paragraph-properties fo:margin-top="0.1in" fo:margin-bottom="0.05in" fo:border-bottom="1.5pt solid #d9531e"/>
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="13pt" fo:font-weight="bold" fo:color="#c0392b"/>
 </style:style>
 <style:style style:name="Box" style:family="paragraph">
  <style:paragraph-properties fo:background-color="#e3f1e0" fo:padding="0.08in" fo:border="0.8pt solid #2e8b57"/>
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt" fo:color="#1d4d2b"/>
 </style:style>
 <style:style style:name="BoxEdited" style:family="paragraph">
  <style:paragraph-properties fo:background-color="#fde9c8" fo:padding="0.08in" fo:border="0.8pt solid #b8860b"/>
  <style:text-properties style:font-name="Liberation Sans" fo:font-size="9pt" fo:color="#5a3d00"/>
 </style:style>
</office:styles>
<office:automatic-styles>
 <style:page-layout style:name="Page">
  <style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin="0.6in"/>
 </style:page-layout>
 <style:style style:name="Cols" style:family="section">
  <style:section-properties>
   <style:columns fo:column-count="3" fo:column-gap="0.22in">
    <style:column-sep style:width="0.5pt" style:color="#888888" style:height="100%"/>
   </style:columns>
  </style:section-properties>
 </style:style>
 <style:style style:name="Break" style:family="paragraph" style:parent-style-name="Masthead">
  <style:paragraph-properties fo:break-before="page"/>
 </style:style>
 <style:style style:name="Cell1" style:family="table-cell">
  <style:table-cell-properties fo:background-color="#f6d5d0" fo:padding="0.04in" fo:border="0.5pt solid #c0392b"/>
 </style:style>
 <style:style style:name="Cell2" style:family="table-cell">
  <style:table-cell-properties fo:background-color="#d6e4f5" fo:padding="0.04in" fo:border="0.5pt solid #0b5fa5"/>
 </style:style>
</office:automatic-styles>
<office:master-styles>
 <style:master-page style:name="Standard" style:page-layout-name="Page"/>
</office:master-styles>
<office:body><office:text>
"""


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;")


out = [head]
for page in range(4):
    style = "Masthead" if page == 0 else "Break"
    out.append(f'<text:p text:style-name="{style}">The Plate Room, issue {page + 7}</text:p>\n')
    out.append(f'<text:section text:style-name="Cols" text:name="Articles{page}">\n')
    for article in range(5):
        title = " ".join(rng.choice(WORDS) for _ in range(3)).title()
        out.append(f'<text:p text:style-name="Heading">{esc(title)}</text:p>\n')
        for k in range(2):
            text = paragraph(4)
            if edit and page == 2 and article == 1 and k == 0:
                text = text.replace(" the ", " a revised ", 1)
            out.append(f'<text:p text:style-name="Standard">{esc(text)}</text:p>\n')
        if article == 2:
            box = "BoxEdited" if edit and page == 1 else "Box"
            out.append(f'<text:p text:style-name="{box}">{esc(paragraph(2))}</text:p>\n')
        if article == 3:
            out.append('<table:table table:name="T%d"><table:table-column table:number-columns-repeated="2"/>\n' % page)
            for row in range(4):
                out.append("<table:table-row>")
                for col in range(2):
                    cell = "Cell1" if row == 0 else "Cell2"
                    out.append(f'<table:table-cell table:style-name="{cell}"><text:p>{rng.choice(WORDS)} '
                               f'{rng.randint(1, 99)}</text:p></table:table-cell>')
                out.append("</table:table-row>\n")
            out.append("</table:table>\n")
    out.append("</text:section>\n")
out.append("</office:text></office:body></office:document>\n")
sys.stdout.write("".join(out))
