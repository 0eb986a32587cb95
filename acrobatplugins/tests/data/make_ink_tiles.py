#!/usr/bin/env python3
"""make_ink_tiles.py A.pdf B.pdf OUT.txt: Ghostscript's separations (tiffsep,
150 dpi, uncompressed) of every page of both files, compared pixel by pixel
in the tiles of the ink compare (for a page of W x H pixels: tiles of
ceil(W / max(1, W // 150)) x ceil(H / max(1, H // 150)) pixels, the page in
one strip). One line per page, ink and tile: "page ink column row D" when a
pixel of the tile differs by more than 3 levels of 255, "S" when every pixel
agrees within 3."""
import os
import subprocess
import sys
import tempfile

# The TIFF reader of the separation references.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "pdflib", "tests", "data", "csep"))
from tiff_to_pgm import read_tiff  # noqa: E402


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
