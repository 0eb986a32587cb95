#!/usr/bin/env python3
"""tiff_to_pgm.py IN.tif OUT.pgm.gz: the 8-bit one-channel TIFF that
Ghostscript's tiffsep writes per ink (uncompressed strips, 0 = full ink)
as a gzip-packed binary PGM (no time stamp in the gzip header, so the same
input gives the same bytes)."""
import gzip
import struct
import sys


def read_tiff(path, min_is_black=False):
    """Width, height and the samples of an 8-bit one-channel uncompressed TIFF."""
    data = open(path, "rb").read()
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
    assert tags[258][2] == 8 and tags.get(259, (3, 1, 1))[2] == 1, "8-bit uncompressed"
    assert not min_is_black or tags[262][2] == 1, "min-is-black"
    pixels = b"".join(data[o:o + c] for o, c in zip(values(273), values(279)))
    assert len(pixels) == width * height
    return width, height, pixels


if __name__ == "__main__":
    width, height, pixels = read_tiff(sys.argv[1], min_is_black=True)
    with open(sys.argv[2], "wb") as f:
        with gzip.GzipFile(fileobj=f, mode="wb", compresslevel=9, mtime=0, filename="") as z:
            z.write(b"P5\n%d %d\n255\n" % (width, height) + pixels)
