#!/usr/bin/env python3
"""Writes halftone_types.raw.pdf: one page whose graphics states set a
halftone of every HalftoneType the system reads or carries (1, 5, 6, 10,
16), plus a type 1 halftone with an unknown spot-function name and a type 5
halftone whose colorant screen lacks its transfer function. qpdf then
rewrites it with object streams and compressed streams:

    python3 halftone_types.py
    qpdf --object-streams=generate --compress-streams=y \
         halftone_types.raw.pdf halftone_types.pdf
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def screen(freq, angle, spot="/Round", extra=""):
    return ("<< /Type /Halftone /HalftoneType 1 /Frequency %s /Angle %s /SpotFunction %s %s>>"
            % (freq, angle, spot, extra))


objects = []


def add(body):
    objects.append(body)
    return len(objects)


def stream(dict_text, data):
    return b"%s /Length %d >>\nstream\n%s\nendstream" % (dict_text.encode("latin-1"), len(data), data)


spot_fn = add(stream("<< /FunctionType 4 /Domain [-1 1 -1 1] /Range [-1 1]",
                     b"{ 180 mul cos exch 180 mul cos add 2 div }"))
ht1 = add(screen(133, 45, "/Round",
                 "/AccurateScreens true /TransferFunction /Identity /HalftoneName (Screen 133) ").encode())
ht5 = add(("<< /Type /Halftone /HalftoneType 5 /HalftoneName (Press) "
           "/Cyan %s /Magenta %s /Yellow %s /Black %s /Rubine#20Red %s /Default %s >>" % (
               screen(150, 15, "%d 0 R" % spot_fn, "/TransferFunction /Identity "),
               screen(150, 75, "/Round", "/TransferFunction /Identity "),
               screen(150, 0, "/Round", "/TransferFunction /Identity "),
               screen(150, 45, "/Round", "/TransferFunction /Identity "),
               screen(120, 60, "/Ellipse", "/TransferFunction /Identity "),
               screen(150, 45, "/Round"))).encode())
ht6 = add(stream("<< /Type /Halftone /HalftoneType 6 /Width 4 /Height 4",
                 bytes([0, 128, 32, 160, 192, 64, 224, 96, 48, 176, 16, 144, 240, 112, 208, 80])))
ht10 = add(stream("<< /Type /Halftone /HalftoneType 10 /Xsquare 2 /Ysquare 1",
                  bytes([10, 200, 90, 140, 50])))
ht16 = add(stream("<< /Type /Halftone /HalftoneType 16 /Width 2 /Height 2",
                  bytes([0, 0, 0x80, 0, 0x40, 0, 0xC0, 0])))
bad1 = add(screen(100, 30, "/InvertedEllipseB").encode())
bad5 = add(("<< /Type /Halftone /HalftoneType 5 /Default %s /Cyan %s >>" % (
    screen(150, 45), screen(150, 15))).encode())

states = {"GS1": ht1, "GS5": ht5, "GS6": ht6, "GS10": ht10, "GS16": ht16, "GSBad1": bad1, "GSBad5": bad5}
content = b"".join(b"/%s gs %.1f g %d 100 60 60 re f\n" % (name.encode(), 0.1 * (i + 2), 20 + 80 * i)
                   for i, name in enumerate(states))
contents = add(stream("<<", content))
extg = " ".join("/%s << /Type /ExtGState /HT %d 0 R >>" % (n, o) for n, o in states.items())
page = add(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 300] /Contents %d 0 R "
            "/Resources << /ExtGState << %s >> >> >>" % (len(objects) + 2, contents, extg)).encode())
pages = add(b"<< /Type /Pages /Kids [%d 0 R] /Count 1 >>" % page)
catalog = add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages)

out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n%s\nendobj\n" % (number, body)
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
for offset in offsets:
    out += b"%010d 00000 n \n" % offset
out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, catalog, xref)
with open(os.path.join(HERE, "halftone_types.raw.pdf"), "wb") as f:
    f.write(out)
