#!/usr/bin/env python3
"""Writes smask.pdf: one 2 x 2 inch page with a CMYK background, a DeviceRGB
image and a DeviceCMYK image, each with a soft mask (/SMask), over a
yellow rectangle."""
import math
import zlib

W = H = 32
rgb = bytearray()
cmyk = bytearray()
mask = bytearray()
for y in range(H):
    for x in range(W):
        rgb += bytes([int(255 * x / (W - 1)), int(255 * y / (H - 1)), 128])
        cmyk += bytes([int(255 * (1 - x / (W - 1))), 0, int(255 * y / (H - 1)), 0])
        d = math.hypot(x - 15.5, y - 15.5) / 16
        mask.append(max(0, min(255, int(255 * (1.2 - d)))))

content = (b"q 0 0 0 0.3 k 0 0 144 60 re f Q\n"
           b"q 60 0 0 60 8 8 cm /Im1 Do Q\n"
           b"q 60 0 0 60 76 76 cm /Im2 Do Q\n"
           b"q 0 0 0.5 0 k 40 40 64 64 re f Q\n")


def pdf_bytes(objects):
    """The PDF file of the objects (1 0 obj is the catalog): each a bytes
    object, or ("stream", dictionary text with %d for the length, data)."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, o in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i
        if isinstance(o, tuple):
            _, d, data = o
            out += (d % len(data)) + b"\nstream\n" + data + b"\nendstream"
        else:
            out += o
        out += b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 144] /Contents 4 0 R "
    b"/Resources << /XObject << /Im1 5 0 R /Im2 6 0 R >> >> >>",
    ("stream", b"<< /Length %d >>", content),
    ("stream", b"<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceRGB "
               b"/BitsPerComponent 8 /SMask 7 0 R /Filter /FlateDecode /Length %d >>", zlib.compress(bytes(rgb))),
    ("stream", b"<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceCMYK "
               b"/BitsPerComponent 8 /SMask 7 0 R /Filter /FlateDecode /Length %d >>", zlib.compress(bytes(cmyk))),
    ("stream", b"<< /Type /XObject /Subtype /Image /Width 32 /Height 32 /ColorSpace /DeviceGray "
               b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>", zlib.compress(bytes(mask))),
]

if __name__ == "__main__":
    with open("smask.pdf", "wb") as f:
        f.write(pdf_bytes(objects))
