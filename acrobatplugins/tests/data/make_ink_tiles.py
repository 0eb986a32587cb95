#!/usr/bin/env python3
"""make_ink_tiles.py A.pdf B.pdf OUT.txt: Ghostscript's separations (tiffsep,
150 dpi, uncompressed) of every page of both files, compared pixel by pixel
in the tiles of the ink compare (for a page of W x H pixels: tiles of
ceil(W / max(1, W // 150)) x ceil(H / max(1, H // 150)) pixels, the page in
one strip). One line per page, ink and tile: "page ink column row D" when a
pixel of the tile differs by more than 3 levels of 255, "S" when every pixel
agrees within 3."""
import os
import struct
import subprocess
import sys
import tempfile


def read_tiff(path):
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
    pixels = b"".join(data[o:o + c] for o, c in zip(values(273), values(279)))
    assert len(pixels) == width * height
    return width, height, pixels


def separate(pdf, folder, tag):
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep", "-r150",
                    "-sCompression=none", "-sOutputFile=%s/%s-%%d.tif" % (folder, tag), pdf], check=True)
    planes = {}
    for name in os.listdir(folder):
        if name.startswith(tag + "-") and "(" in name:
            page = int(name[len(tag) + 1:name.index("(")])
            ink = name[name.index("(") + 1:name.rindex(")")]
            planes[(page, ink)] = read_tiff(os.path.join(folder, name))
    return planes


def tile_side(length):
    parts = max(1, length // 150)
    return -(-length // parts)


with tempfile.TemporaryDirectory() as folder:
    a = separate(sys.argv[1], folder, "a")
    b = separate(sys.argv[2], folder, "b")
lines = []
for key in sorted(set(a) | set(b)):
    page, ink = key
    w, h, pa = a[key]
    _, _, pb = b[key]
    tw, th = tile_side(w), tile_side(h)
    for row in range((h + th - 1) // th):
        for column in range((w + tw - 1) // tw):
            differs = False
            for y in range(row * th, min(h, (row + 1) * th)):
                ra = pa[y * w + column * tw:y * w + min(w, (column + 1) * tw)]
                rb = pb[y * w + column * tw:y * w + min(w, (column + 1) * tw)]
                if any(abs(p - q) > 3 for p, q in zip(ra, rb)):
                    differs = True
                    break
            lines.append("%d %s %d %d %s" % (page, ink, column, row, "D" if differs else "S"))
open(sys.argv[3], "w").write("\n".join(lines) + "\n")
