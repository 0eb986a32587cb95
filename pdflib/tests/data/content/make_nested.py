#!/usr/bin/env python3
"""Writes nested.pdf: optional content (page marks, a form and a pattern
that use it), nested forms, a transparency group, coloured and uncoloured
tiling patterns, a Type 3 font, an inline image and text, on two pages that
share an inherited resource dictionary."""
import sys

objs = {}
def obj(n, body):
    objs[n] = body

def stream(dict_body, data):
    data = data.encode('latin-1') if isinstance(data, str) else data
    return ('<< %s /Length %d >>\nstream\n' % (dict_body, len(data))).encode('latin-1') + data + b'\nendstream'

obj(1, '<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [10 0 R 11 0 R] /D << /ON [10 0 R] /OFF [11 0 R] >> >> >>')
obj(2, '<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 300] /Resources 5 0 R >>')
obj(10, '<< /Type /OCG /Name (Shown) >>')
obj(11, '<< /Type /OCG /Name (Hidden) >>')
obj(5, '<< /Properties << /On 10 0 R /Off 11 0 R >> /XObject << /Outer 20 0 R /Group 23 0 R >>'
       ' /Pattern << /Tile 30 0 R /Plain 31 0 R >> /ColorSpace << /PC [/Pattern /DeviceRGB] >>'
       ' /Font << /T3 40 0 R /H 42 0 R >> /ExtGState << /Half << /ca 0.5 /CA 0.5 >> >> >>')
# Inner form with marked optional content of its own.
obj(21, stream('/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Resources << /Properties << /Off 11 0 R /On 10 0 R >> >>',
               '0 0 1 rg 0 0 40 40 re f /OC /Off BDC 1 0 0 rg 10 10 20 20 re f EMC /OC /On BDC 0 1 0 rg 15 15 10 10 re f EMC'))
obj(20, stream('/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /In 21 0 R >> >>',
               '1 0.8 0 rg 0 0 100 100 re f q 1 0 0 1 10 10 cm /In Do Q q 0.5 0 0 0.5 60 60 cm /In Do Q'))
obj(23, stream('/Type /XObject /Subtype /Form /BBox [0 0 80 80] /Group << /S /Transparency >> /Resources << /ExtGState << /Half << /ca 0.5 >> >> >>',
               '/Half gs 1 0 0 rg 0 0 60 60 re f 0 0 1 rg 20 20 60 60 re f'))
obj(30, stream('/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20'
               ' /Resources << /Properties << /Off 11 0 R >> >>',
               '0 0.5 0 rg 2 2 8 8 re f /OC /Off BDC 1 0 0 rg 12 12 6 6 re f EMC'))
obj(31, stream('/Type /Pattern /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Matrix [1 0 0 1 3 3] /Resources << >>',
               '0 0 m 10 10 l 10 0 m 0 10 l 2 w S'))
obj(41, stream('', '1000 0 0 0 1000 1000 d1 0 0 1000 1000 re 200 200 600 600 re f*'))
obj(40, '<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0]'
        ' /FirstChar 65 /LastChar 65 /Widths [1100] /Encoding << /Differences [65 /box] >> /CharProcs << /box 41 0 R >> >>')
obj(42, '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>')
page1 = ('/OC /On BDC q 1 0 0 1 10 190 cm /Outer Do Q EMC /OC /Off BDC 0 0 0 rg 0 0 300 300 re f EMC '
         'q 1 0 0 1 150 190 cm /Group Do Q '
         '/Pattern cs /Tile scn 10 10 120 80 re f '
         '/PC cs 0.8 0 0.5 /Plain scn 150 10 120 80 re f 0 0 0 RG 150 10 120 80 re S '
         'BT /T3 20 Tf 10 110 Td 0 0.4 0.8 rg (AAAA) Tj /H 14 Tf 0 -20 Td (Helvetica text) Tj ET '
         'q 40 0 0 20 200 120 cm BI /W 4 /H 2 /BPC 8 /CS /RGB ID ')
page1 = page1.encode('latin-1') + bytes([255,0,0, 0,255,0, 0,0,255, 255,255,0, 0,255,255, 255,0,255, 128,128,128, 0,0,0]) + b' EI Q'
obj(6, stream('', page1))
obj(7, stream('', 'q 2 0 0 2 20 20 cm /Outer Do Q /Pattern cs /Tile scn 200 200 80 80 re f'))
obj(3, '<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>')
obj(4, '<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>')

out = bytearray(b'%PDF-1.7\n%\xe2\xe3\xcf\xd3\n')
offsets = {}
for n in sorted(objs):
    offsets[n] = len(out)
    body = objs[n]
    body = body.encode('latin-1') if isinstance(body, str) else body
    out += b'%d 0 obj\n' % n + body + b'\nendobj\n'
size = max(objs) + 1
xref = len(out)
out += b'xref\n0 %d\n0000000000 65535 f \n' % size
for n in range(1, size):
    out += (b'%010d 00000 n \n' % offsets[n]) if n in offsets else b'0000000000 65535 f \n'
out += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (size, xref)
open(sys.argv[1] if len(sys.argv) > 1 else 'nested.pdf', 'wb').write(out)
