#!/usr/bin/env python3
"""Writes office.fodt, a flat OpenDocument text for the content round-trip
tests: paragraph and character styles, a header and a footer with the page
number, a bullet list, a table with shaded cells and an embedded PNG (a
colour gradient with a ring, made here). Turned into PDF with
    soffice --headless --convert-to pdf office.fodt
"""
import base64
import struct
import sys
import zlib


def png(width, height):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            dx, dy = x - width / 2, y - height / 2
            ring = abs((dx * dx + dy * dy) ** 0.5 - width / 3) < 2.5
            r, g, b = (255 * x // width, 255 * y // height, 160)
            if ring:
                r, g, b = 20, 20, 20
            row += bytes([r, g, b])
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", raw) + chunk(b"IEND", b""))


IMAGE = base64.b64encode(png(48, 48)).decode("ascii")


def row(cells, cell_style, paragraph_styles):
    out = "    <table:table-row>\n"
    for text, paragraph in zip(cells, paragraph_styles):
        out += ('     <table:table-cell table:style-name="%s" office:value-type="string">'
                '<text:p text:style-name="%s">%s</text:p></table:table-cell>\n' % (cell_style, paragraph, text))
    return out + "    </table:table-row>\n"


BODY = ("Standard", "Right", "Right")
ROWS = (row(("Ink", "Coverage", "Angle"), "HeadCell", ("HeadText",) * 3) +
        row(("Cyan", "38.5 %", "15°"), "Cell", BODY) +
        row(("Magenta", "41.0 %", "75°"), "Shaded", BODY) +
        row(("Black", "55.1 %", "45°"), "Cell", BODY))

DOC = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls>
  <style:font-face style:name="DejaVu Serif" svg:font-family="'DejaVu Serif'" style:font-family-generic="roman"/>
  <style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'" style:font-family-generic="swiss"/>
  <style:font-face style:name="DejaVu Sans Mono" svg:font-family="'DejaVu Sans Mono'" style:font-family-generic="modern"/>
 </office:font-face-decls>
 <office:styles>
  <style:default-style style:family="paragraph">
   <style:paragraph-properties fo:margin-bottom="0.12cm"/>
   <style:text-properties style:font-name="DejaVu Serif" fo:font-size="10pt" fo:language="en" fo:country="GB"/>
  </style:default-style>
  <style:style style:name="Standard" style:family="paragraph"/>
  <style:style style:name="Heading" style:family="paragraph">
   <style:paragraph-properties fo:margin-top="0.3cm" fo:margin-bottom="0.2cm" fo:keep-with-next="always"/>
   <style:text-properties style:font-name="DejaVu Sans" fo:font-size="15pt" fo:font-weight="bold" fo:color="#1f4e79"/>
  </style:style>
  <style:style style:name="Note" style:family="paragraph">
   <style:paragraph-properties fo:background-color="#fff2cc" fo:padding="0.1cm" fo:border="0.5pt solid #bf9000"/>
   <style:text-properties fo:font-style="italic" fo:font-size="9pt"/>
  </style:style>
  <style:style style:name="Code" style:family="text">
   <style:text-properties style:font-name="DejaVu Sans Mono" fo:color="#7b0000"/>
  </style:style>
  <style:style style:name="Header" style:family="paragraph">
   <style:text-properties style:font-name="DejaVu Sans" fo:font-size="8pt" fo:color="#555555"/>
  </style:style>
  <style:style style:name="Footer" style:family="paragraph">
   <style:paragraph-properties fo:text-align="center"/>
   <style:text-properties style:font-name="DejaVu Sans" fo:font-size="8pt"/>
  </style:style>
  <text:list-style style:name="Bullets">
   <text:list-level-style-bullet text:level="1" text:bullet-char="•">
    <style:list-level-properties text:list-level-position-and-space-mode="label-alignment">
     <style:list-level-label-alignment text:label-followed-by="listtab" fo:text-indent="-0.4cm" fo:margin-left="0.8cm"/>
    </style:list-level-properties>
   </text:list-level-style-bullet>
  </text:list-style>
 </office:styles>
 <office:automatic-styles>
  <style:page-layout style:name="Layout">
   <style:page-layout-properties fo:page-width="14.8cm" fo:page-height="21cm" fo:margin-top="1cm"
    fo:margin-bottom="1cm" fo:margin-left="1.5cm" fo:margin-right="1.5cm"/>
   <style:header-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-bottom="0.3cm"/></style:header-style>
   <style:footer-style><style:header-footer-properties fo:min-height="0.6cm" fo:margin-top="0.3cm"/></style:footer-style>
  </style:page-layout>
  <style:style style:name="Strong" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Tab" style:family="table"><style:table-properties style:width="11.8cm" table:align="left"/></style:style>
  <style:style style:name="HeadCell" style:family="table-cell">
   <style:table-cell-properties fo:background-color="#1f4e79" fo:border="0.5pt solid #000000" fo:padding="0.08cm"/>
  </style:style>
  <style:style style:name="Cell" style:family="table-cell">
   <style:table-cell-properties fo:border="0.5pt solid #000000" fo:padding="0.08cm"/>
  </style:style>
  <style:style style:name="Shaded" style:family="table-cell">
   <style:table-cell-properties fo:background-color="#dde8f3" fo:border="0.5pt solid #000000" fo:padding="0.08cm"/>
  </style:style>
  <style:style style:name="HeadText" style:family="paragraph" style:parent-style-name="Standard">
   <style:text-properties fo:color="#ffffff" fo:font-weight="bold" style:font-name="DejaVu Sans"/>
  </style:style>
  <style:style style:name="Right" style:family="paragraph" style:parent-style-name="Standard">
   <style:paragraph-properties fo:text-align="end"/>
  </style:style>
  <style:style style:name="Frame" style:family="graphic">
   <style:graphic-properties style:wrap="none" style:vertical-pos="top" style:horizontal-pos="center"/>
  </style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="Layout">
   <style:header><text:p text:style-name="Header">Press release draft — job A-1042</text:p></style:header>
   <style:footer><text:p text:style-name="Footer">Page <text:page-number text:select-page="current">1</text:page-number></text:p></style:footer>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:p text:style-name="Heading">New plates for the spring catalogue</text:p>
   <text:p text:style-name="Standard">The <text:span text:style-name="Strong">spring catalogue</text:span>
    goes to press on Monday. The plates were made from file <text:span text:style-name="Code">cat-spring.pdf</text:span>
    with the house trapping settings; the proofs below show what changed since the last run.</text:p>
   <text:list text:style-name="Bullets">
    <text:list-item><text:p text:style-name="Standard">Cover: new photograph, same layout.</text:p></text:list-item>
    <text:list-item><text:p text:style-name="Standard">Pages 4 to 7: prices updated in the tables.</text:p></text:list-item>
    <text:list-item><text:p text:style-name="Standard">Back page: the order form gets a <text:span text:style-name="Strong">new address</text:span>.</text:p></text:list-item>
   </text:list>
   <table:table table:name="Inks" table:style-name="Tab">
    <table:table-column table:number-columns-repeated="3"/>
ROWS   </table:table>
   <text:p text:style-name="Standard">
    <draw:frame draw:style-name="Frame" draw:name="Swatch" text:anchor-type="paragraph" svg:width="3cm" svg:height="3cm">
     <draw:image><office:binary-data>IMAGE</office:binary-data></draw:image>
    </draw:frame>
   </text:p>
   <text:p text:style-name="Note">Proofs are for colour only: the final trim is 3 mm inside the marks.</text:p>
  </office:text>
 </office:body>
</office:document>
"""

with open(sys.argv[1] if len(sys.argv) > 1 else "office.fodt", "w", encoding="utf-8") as f:
    f.write(DOC.replace("ROWS", ROWS).replace("IMAGE", IMAGE))
