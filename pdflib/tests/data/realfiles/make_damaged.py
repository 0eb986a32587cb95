#!/usr/bin/env python3
"""Makes the damaged copies of the real files in this folder.

Run in this folder: python3 make_damaged.py  (needs qpdf and fix-qdf).
Each damage is written so that it can be read back in the file:

booklet_wrong_lengths.pdf   booklet.pdf (Ghostscript) with three stream
    lengths wrong, each number keeping its width so that no offset moves:
    the first page's content stream 40 bytes too long (its indirect /Length
    object), the image 10 bytes too short, an embedded font 40 bytes too long.
booklet_cairo_broken_xref.pdf   booklet_cairo.pdf (cairo) with every offset
    of its cross-reference table 7 bytes off.
booklet_united_no_xref.pdf   booklet_united.pdf (poppler) with the entries of
    its cross-reference table cut out (its subsection header stays).
booklet_cycles.pdf   booklet.pdf rewritten by qpdf in its QDF form, with
    three cycles: the page tree lists itself among its kids, the last
    outline item's /Next leads back to the first one of its level, and a new
    form XObject on the first page names itself in its own resources.
booklet_cairo_catalog_kid.pdf   booklet_cairo.pdf rewritten by qpdf in its
    QDF form, whose page tree lists the document catalog between the first
    and the second page (its /Count stays 3).
"""
import re
import subprocess


def read(name):
    with open(name, "rb") as f:
        return f.read()


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


def same_width(old, new):
    assert len(str(old)) == len(str(new)), (old, new)
    return str(new).encode()


def wrong_lengths():
    data = read("booklet.pdf")
    # The indirect /Length of the first page's contents.
    m = re.search(rb"/Length (\d+) 0 R/Filter /FlateDecode>>", data)
    length_obj = m.group(1)
    m = re.search(rb"\n" + length_obj + rb" 0 obj\n(\d+)\nendobj", data)
    value = int(m.group(1))
    data = data[:m.start(1)] + same_width(value, value + 40) + data[m.end(1):]
    # The image's direct /Length.
    m = re.search(rb"/Colors 3>>/Length (\d+)>>stream", data)
    value = int(m.group(1))
    data = data[:m.start(1)] + same_width(value, value - 10) + data[m.end(1):]
    # An embedded font.
    m = re.search(rb"/Subtype/Type1C/Length (\d+)>>stream", data)
    value = int(m.group(1))
    data = data[:m.start(1)] + same_width(value, value + 40) + data[m.end(1):]
    write("booklet_wrong_lengths.pdf", data)


def broken_xref():
    data = read("booklet_cairo.pdf")
    start = data.rindex(b"\nxref\n")
    end = data.index(b"trailer", start)
    table = data[start:end]

    def shift(m):
        return b"%010d" % (int(m.group(1)) + 7) + m.group(2)

    table = re.sub(rb"(\d{10})( \d{5} n)", shift, table)
    write("booklet_cairo_broken_xref.pdf", data[:start] + table + data[end:])


def no_xref():
    data = read("booklet_united.pdf")
    start = data.rindex(b"\nxref\r\n")
    end = data.index(b"trailer", start)
    head = data.index(b"\r\n", data.index(b"\r\n", start + 1) + 2) + 2
    write("booklet_united_no_xref.pdf", data[:head] + data[end:])


def cycles():
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "--static-id", "booklet.pdf", "cycles.qdf"],
                   check=True)
    text = read("cycles.qdf")
    # The page tree node lists itself.
    m = re.search(rb"\n(\d+) 0 obj\n<<\n  /Count 3\n  /Kids \[\n((?:    \d+ 0 R\n)+)  \]", text)
    node = m.group(1)
    text = text[:m.end(2)] + b"    " + node + b" 0 R\n" + text[m.end(2):]
    # The last item of the first outline level that has siblings leads
    # back to the first one.
    outlines = re.search(rb"/First (\d+) 0 R\n  /Last (\d+) 0 R\n  /Type /Outlines", text)
    first, last = outlines.group(1), outlines.group(2)
    m = re.search(rb"\n" + last + rb" 0 obj\n<<\n", text)
    text = text[:m.end()] + b"  /Next " + first + b" 0 R\n" + text[m.end():]
    # A form that names itself, on the first page.
    numbers = [int(n) for n in re.findall(rb"\n(\d+) 0 obj\n", text)]
    form = max(numbers) + 1
    body = b"0 0 1 rg 0 0 10 10 re f /Me Do"
    obj = (b"%d 0 obj\n<<\n  /Type /XObject\n  /Subtype /Form\n  /BBox [ 0 0 10 10 ]\n"
           b"  /Resources << /XObject << /Me %d 0 R >> >>\n  /Length %d\n>>\nstream\n" % (form, form, len(body))
           + body + b"\nendstream\nendobj\n\n")
    xref = text.rindex(b"xref\n")
    text = text[:xref] + obj + text[xref:]
    m = re.search(rb"/XObject (\d+) 0 R", text)
    xobjects = m.group(1)
    m = re.search(rb"\n" + xobjects + rb" 0 obj\n<<\n", text)
    text = text[:m.end()] + b"  /Loop %d 0 R\n" % form + text[m.end():]
    write("cycles.qdf", text)
    with open("booklet_cycles.pdf", "wb") as out:
        subprocess.run(["fix-qdf", "cycles.qdf"], stdout=out, check=True)
    subprocess.run(["rm", "cycles.qdf"], check=True)


def catalog_as_kid():
    subprocess.run(["qpdf", "--qdf", "--object-streams=disable", "--static-id", "booklet_cairo.pdf",
                    "catalog_kid.qdf"], check=True)
    text = read("catalog_kid.qdf")
    catalog = re.search(rb"/Root (\d+) 0 R", text).group(1)
    m = re.search(rb"\n  /Kids \[\n    \d+ 0 R\n", text)
    text = text[:m.end()] + b"    " + catalog + b" 0 R\n" + text[m.end():]
    write("catalog_kid.qdf", text)
    with open("booklet_cairo_catalog_kid.pdf", "wb") as out:
        subprocess.run(["fix-qdf", "catalog_kid.qdf"], stdout=out, check=True)
    subprocess.run(["rm", "catalog_kid.qdf"], check=True)


wrong_lengths()
broken_xref()
no_xref()
cycles()
catalog_as_kid()
