#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets that compare two documents
(fuzz/seeds/<target>/):

  compare_docs_fuzz  the compare by objects
  ink_diff_fuzz      the compare by inks

Each seed is one options byte (see the target's comment), document A, the
pair separator line and document B. The documents are the repository's
real files: the plug-ins' test fixtures made by Ghostscript from their
PostScript (two versions of a proof, of a two-page job, of a five-page
brochure, of a trapped job with an RGB page, of a proof in spot inks, a
pre-separated job, rotated and very wide pages, the same page written again
by qpdf), the project's samples (samples/pdf) and pages of cairo and
Ghostscript from pdflib's test data. Every pair is written once or twice
with different options, and a few documents alone (compared with
themselves).

Run from anywhere when a target's input format changes; the seeds are kept
in git and replayed by CTest, so this script is not needed to build."""
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SEPARATOR = b"\n%%VORN-FUZZ-PAIR%%\n"
PLUGIN = "acrobatplugins/tests/data/"

# (seed name, document A, document B or None, options of the object
# compare, options of the ink compare)
PAIRS = [
    ("proof", PLUGIN + "compare_a.pdf", PLUGIN + "compare_b.pdf", [0x00, 0x02], [0x00, 0x02]),
    ("proof_rewritten", PLUGIN + "compare_a.pdf", PLUGIN + "compare_a_qpdf.pdf", [0x04], [0x0C]),
    ("job", PLUGIN + "gs_a.pdf", PLUGIN + "gs_b.pdf", [0x13], [0x04]),
    ("brochure", PLUGIN + "pages_a.pdf", PLUGIN + "pages_b.pdf", [0x08], [0x00]),
    ("trapped_rgb", PLUGIN + "rgbpage_a.pdf", PLUGIN + "rgbpage_b.pdf", [0x01], [0x01]),
    ("spot_inks", PLUGIN + "ink_a.pdf", PLUGIN + "ink_b.pdf", [0x02], [0x16]),
    ("rotated", PLUGIN + "rotated_a.pdf", PLUGIN + "rotated_b.pdf", [0x00], []),
    ("wide", PLUGIN + "wide_a.pdf", PLUGIN + "wide_b.pdf", [0x0C], [0x02]),
    ("separated", PLUGIN + "separated.pdf", PLUGIN + "separated.pdf", [0x00], [0x00]),
    ("hdag_job", PLUGIN + "hdag.pdf", PLUGIN + "gs_a.pdf", [0x01], [0x01]),
    ("pages_differ", PLUGIN + "two_pages.pdf", PLUGIN + "one_page.pdf", [0x00], [0x00]),
    ("samples_job", "samples/pdf/job-v1.pdf", "samples/pdf/job-v2.pdf", [0x40], [0x60]),
    ("samples_inks", "samples/pdf/inks-a.pdf", "samples/pdf/inks-b.pdf", [0x00], [0x84]),
    ("cairo_gs", "pdflib/tests/data/realfiles/cairo_drawing.pdf", "pdflib/tests/data/gs_two_pages_1_4.pdf",
     [0x00], [0x00]),
    ("gs_versions", "pdflib/tests/data/gs_two_pages_1_4.pdf", "pdflib/tests/data/gs_two_pages_1_7.pdf",
     [0x20], []),
    ("csep_vector", "pdflib/tests/data/csep/vector.pdf", None, [0x00], [0x00]),
    ("csep_shadings", "pdflib/tests/data/csep/shadings.pdf", None, [0x02], [0x02]),
]


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


def main():
    for target, column in (("compare_docs_fuzz", 3), ("ink_diff_fuzz", 4)):
        out = os.path.join(ROOT, "fuzz", "seeds", target)
        os.makedirs(out, exist_ok=True)
        for old in os.listdir(out):
            os.remove(os.path.join(out, old))
        for pair in PAIRS:
            name, a, b = pair[0], pair[1], pair[2]
            body = read(a) + (SEPARATOR + read(b) if b else b"")
            for options in pair[column]:
                with open(os.path.join(out, "%s_%02x" % (name, options)), "wb") as f:
                    f.write(bytes([options]) + body)
        print(target, len(os.listdir(out)), "seeds", file=sys.stderr)


if __name__ == "__main__":
    main()
