#!/usr/bin/env python3
"""tiff_to_pgm.py IN.tif OUT.pgm.gz: the 8-bit one-channel TIFF that
Ghostscript's tiffsep writes per ink (uncompressed strips, 0 = full ink)
as a gzip-packed binary PGM (no time stamp in the gzip header, so the same
input gives the same bytes)."""
import gzip
import struct
import sys

data = open(sys.argv[1], "rb").read()
e = "<" if data[:2] == b"II" else ">"
ifd = struct.unpack(e + "I", data[4:8])[0]
count = struct.unpack(e + "H", data[ifd:ifd + 2])[0]
tags = {}
for i in range(count):
    tag, kind, n, value = struct.unpack(e + "HHII", data[ifd + 2 + 12 * i:ifd + 14 + 12 * i])
    if kind == 3 and n == 1:
        value = value & 0xFFFF if e == "<" else value >> 16
    tags[tag] = (kind, n, value)


def values(tag):
    kind, n, value = tags[tag]
    if n == 1:
        return [value]
    size = 2 if kind == 3 else 4
    return list(struct.unpack(e + ("H" if kind == 3 else "I") * n, data[value:value + size * n]))


width, height = tags[256][2], tags[257][2]
assert tags[258][2] == 8 and tags.get(259, (3, 1, 1))[2] == 1 and tags[262][2] == 1, "8-bit uncompressed min-is-black"
pixels = b"".join(data[o:o + c] for o, c in zip(values(273), values(279)))
assert len(pixels) == width * height
with open(sys.argv[2], "wb") as f:
    with gzip.GzipFile(fileobj=f, mode="wb", compresslevel=9, mtime=0, filename="") as z:
        z.write(b"P5\n%d %d\n255\n" % (width, height) + pixels)
