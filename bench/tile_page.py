#!/usr/bin/env python3
"""Writes a page made of N x N copies of the first page of a PDF, side by side
on a page N times as wide and as high, with the page's own resources: the same
objects at the same density, N*N times as many of them. Used as the control
of a scaling benchmark: on such a page the work per object and per trap is the
same as on the original one, so what grows faster than the copies is the
program's own.

    bench/tile_page.py IN.pdf N OUT.pdf

Needs qpdf and fix-qdf (the qpdf package). The input is not changed.
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: tile_page.py IN.pdf N OUT.pdf")
    src, n, dst = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if n < 1:
        sys.exit("tile_page.py: N must be 1 or more")
    with tempfile.TemporaryDirectory() as tmp:
        qdf = os.path.join(tmp, "in.qdf")
        subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "--coalesce-contents",
                        "--pages", src, "1", "--", src, qdf], check=True)
        data = open(qdf, "rb").read()
        page = re.search(rb"%% Page 1\n.*?\nendobj", data, re.S)
        if not page:
            sys.exit("tile_page.py: no page in " + src)
        contents = re.search(rb"/Contents (\d+) 0 R", page.group(0))
        box = re.search(rb"/MediaBox \[\s*([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s+([-\d.]+)\s*\]", page.group(0))
        if not contents or not box:
            sys.exit("tile_page.py: the page has no single content stream or no /MediaBox of its own")
        x0, y0, x1, y1 = (float(v) for v in box.groups())
        w, h = x1 - x0, y1 - y0
        stream = re.search(rb"\n" + contents.group(1) + rb" 0 obj\n<<.*?>>\nstream\n(.*?)\nendstream", data, re.S)
        body = stream.group(1)
        copies = [b"q 1 0 0 1 %g %g cm\n" % (w * i, h * j) + body + b"\nQ"
                  for i in range(n) for j in range(n)]
        data = data[:stream.start(1)] + b"\n".join(copies) + data[stream.end(1):]
        start = page.start() + box.start()
        end = page.start() + box.end()
        data = data[:start] + b"/MediaBox [ %g %g %g %g ]" % (x0, y0, x0 + n * w, y0 + n * h) + data[end:]
        edited = os.path.join(tmp, "out.qdf")
        open(edited, "wb").write(data)
        with open(dst, "wb") as out:
            subprocess.run(["fix-qdf", edited], check=True, stdout=out)


if __name__ == "__main__":
    main()
