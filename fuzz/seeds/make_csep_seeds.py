#!/usr/bin/env python3
"""Writes the seeds of csep_separate_fuzz (fuzz/seeds/csep_separate_fuzz/):
the composite pages of the separation tests (pdflib/tests/data/csep, made by
Ghostscript, cairo and by hand; the pdfTeX page is larger than the fuzz
target opens) and small hostile pages written here: a form that draws
itself, a Type 3 font whose glyph paints its own colour, an image of absurd
size with a few bytes of data, a sampled function of absurd size, and an
Indexed space whose table is too short. Run from the repository root; the
files are kept in git and replayed by CTest."""
import os
import shutil
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "fuzz", "seeds", "csep_separate_fuzz")
DATA = os.path.join(ROOT, "pdflib", "tests", "data", "csep")
sys.path.insert(0, DATA)
import make_smask  # noqa: E402  (its PDF writer)


def pdf(content, resources, extra=()):
    """A one-page PDF: objects 1-4 are catalog, pages, page and content;
    extra objects follow as 5, 6, ... (bytes, or (dictionary text, data)
    for streams)."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
               b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources " + resources + b" >>",
               (b"<<", content)] + list(extra)
    return make_smask.pdf_bytes([("stream", o[0] + b" /Length %d >>", o[1]) if isinstance(o, tuple) else o
                                 for o in objects])


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in ("vector", "images", "shadings", "structure", "smask", "cairo_page"):
        shutil.copy(os.path.join(DATA, name + ".pdf"), os.path.join(OUT, name + ".pdf"))
    seeds = {
        "form_cycle.pdf": pdf(b"/Fm Do", b"<< /XObject << /Fm 5 0 R >> >>",
                              [(b"<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Resources << /XObject << /Fm 5 0 R >> >>",
                                b"0 1 0 0 k 0 0 5 5 re f /Fm Do")]),
        "type3_colour.pdf": pdf(b"BT /T 20 Tf 1 0 0 0 k 10 10 Td (ab) Tj ET", b"<< /Font << /T 5 0 R >> >>",
                                [b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 10 10] /FontMatrix [0.1 0 0 0.1 0 0] "
                                 b"/FirstChar 97 /LastChar 98 /Widths [10 10] /Encoding << /Differences [97 /a /b] >> "
                                 b"/CharProcs << /a 6 0 R /b 7 0 R >> >>",
                                 (b"<<", b"10 0 d0 0 0 1 0 k 0 0 10 10 re f"),
                                 (b"<<", b"10 0 0 0 10 10 d1 0 0 10 10 re f")]),
        "huge_image.pdf": pdf(b"/Im Do /Mk Do", b"<< /XObject << /Im 5 0 R /Mk 6 0 R >> >>",
                              [(b"<< /Type /XObject /Subtype /Image /Width 2000000 /Height 2000000 /ColorSpace /DeviceRGB "
                                b"/BitsPerComponent 8 /Filter /FlateDecode", zlib.compress(bytes(300))),
                               (b"<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceCMYK "
                                b"/BitsPerComponent 16 /SMask 7 0 R", bytes(64)),
                               (b"<< /Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
                                b"/BitsPerComponent 8", bytes(range(16)))]),
        "huge_function.pdf": pdf(b"/Sh sh /CS0 cs 1 sc 0 0 5 5 re f BI /W 2 /H 1 /CS /RGB /BPC 8 ID \x01\x02\x03\x04\x05\x06 EI",
                                 b"<< /Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 1 0] "
                                 b"/Function 5 0 R >> >> /ColorSpace << /CS0 [/Indexed /DeviceRGB 200 <FF0000>] >> >>",
                                 [(b"<< /FunctionType 0 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] /Size [2000000000] "
                                   b"/BitsPerSample 32 /Filter /FlateDecode", zlib.compress(bytes(100)))]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


main()
