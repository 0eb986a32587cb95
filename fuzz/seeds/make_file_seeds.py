#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets that read whole files or programs cut
out of them (fuzz/seeds/<target>/):

  font_program_fuzz    font programs embedded by Ghostscript (pdfwrite),
                       pdfTeX and cairo (pdftocairo), and whole font files
                       of fonts-urw-base35 (PFA, PFB, OpenType and its CFF)
  cmap_fuzz            CMaps of the host's CMap folder (/usr/share/poppler/cMap),
                       embedded and by name, and ToUnicode CMaps of the PDFs
  element_parser_fuzz  one-page PDFs of Ghostscript, pdfTeX and cairo, with
  teng_trap_fuzz       their streams uncompressed (qpdf --qdf)

The PDFs are made here from the PostScript sources of the repository's test
data and a few small sources below, with gs, pdflatex and pdftocairo; the
programs are taken out of them with qpdf's JSON output. Run from anywhere
when the sources or a target's input format change; the seeds are kept in git
and replayed by CTest, so this script is not needed to build.

Tools: gs, pdflatex (texlive-latex-base), pdftocairo (poppler-utils), qpdf,
fonts-urw-base35, fonts-dejavu-core, poppler-data."""
import base64
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = os.path.dirname(ROOT)
URW = "/usr/share/fonts/type1/urw-base35/"
URW_OTF = "/usr/share/fonts/opentype/urw-base35/"
CMAPS = "/usr/share/poppler/cMap/"
# The largest input the targets take (see the targets' kMaxInput).
MAX_FONT = 256 * 1024
MAX_PDF = 64 * 1024

# Text in a TrueType font with glyphs outside WinAnsi (cairo writes it as a
# Type 0 font over a CIDFontType2), in Symbol and in Times.
GREEK_PS = """%!PS
/DejaVuSans findfont 20 scalefont setfont
72 700 moveto (Greek: ) show /alpha glyphshow /beta glyphshow /Omega glyphshow /uni0416 glyphshow
/Symbol findfont 20 scalefont setfont
72 650 moveto (abgdW) show
/Times-Roman findfont 20 scalefont setfont
72 600 moveto (Plain text) show
showpage
"""

# Cyrillic in a CFF font (cairo writes it as a Type 0 font over a
# CIDFontType0 with a CIDFontType0C program).
CYRILLIC_PS = """%!PS
/NimbusSans-Regular findfont 20 scalefont setfont
72 700 moveto (Cyr: ) show /afii10017 glyphshow /afii10018 glyphshow /Alpha glyphshow /afii10066 glyphshow
showpage
"""

# Type 1 fonts of pdfTeX: text and mathematics in the Computer Modern fonts.
TEX = r"""\documentclass{article}
\pagestyle{empty}
\begin{document}
Fuzz {\bf seed} \emph{text}: $\int_0^1 x^2\,dx = \frac{1}{3}$, $\sum_{i} \alpha_i \leq \sqrt{\beta}$.
\end{document}
"""

# Repository PostScript sources drawn with Ghostscript (path, FONTPATH needed).
PS_SOURCES = [
    "pdflib/tests/data/content/forms.ps",
    "pdflib/tests/data/content/content.ps",
    "pdflib/tests/data/fonts/gs_type1c.ps",
    "pdflib/tests/data/fonts/gs_type3.ps",
    "pdflib/tests/data/shadings/smooth.ps",
    "trapperlib/tests/data/teng_page.ps",
    "trapperlib/tests/data/trap_gen.ps",
    "trapperlib/tests/data/spot_colors.ps",
    "trapperlib/tests/data/blend_page.ps",
    "trapperlib/tests/data/teng_strokes.ps",
    "trapperlib/tests/data/teng_borders.ps",
    "trapperlib/tests/data/teng_images.ps",
]


def run(args, cwd):
    subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def put(target, name, data):
    folder = os.path.join(ROOT, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def clear(target):
    shutil.rmtree(os.path.join(ROOT, "seeds", target), ignore_errors=True)


def make_pdfs(work):
    """The PDFs: name -> path."""
    pdfs = {}

    def gs(name, source):
        out = os.path.join(work, name + ".pdf")
        run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sFONTPATH=/usr/share/fonts/truetype/dejavu",
             "-sDEVICE=pdfwrite", "-dPDFSETTINGS=/prepress", "-sOutputFile=" + out, source], work)
        pdfs["gs_" + name] = out

    for rel in PS_SOURCES:
        gs(os.path.splitext(os.path.basename(rel))[0], os.path.join(REPO, rel))
    for name, text in (("greek", GREEK_PS), ("cyrillic", CYRILLIC_PS)):
        path = os.path.join(work, name + ".ps")
        with open(path, "w") as f:
            f.write(text)
        gs(name, path)
    with open(os.path.join(work, "tex.tex"), "w") as f:
        f.write(TEX)
    run(["pdflatex", "-interaction=batchmode", "tex.tex"], work)
    pdfs["pdftex"] = os.path.join(work, "tex.pdf")
    for name in list(pdfs):
        out = os.path.join(work, name + "_cairo.pdf")
        run(["pdftocairo", "-pdf", pdfs[name], out], work)
        pdfs[name + "_cairo"] = out
    return pdfs


def objects(path):
    """Every object of the file, streams decoded: 'N 0 R' -> value or stream."""
    out = subprocess.run(["qpdf", "--warning-exit-0", "--json-output", "--json-stream-data=inline", "--decode-level=generalized",
                          path, "-"], check=True, stdout=subprocess.PIPE).stdout
    found = {}
    for key, value in json.loads(out)["qpdf"][1].items():
        if key.startswith("obj:"):
            found[key[4:]] = value
    return found


def dict_of(o):
    if o is None:
        return {}
    if "value" in o:
        return o["value"] if isinstance(o["value"], dict) else {}
    return o["stream"]["dict"]


def data_of(o):
    if o is None or "stream" not in o or "data" not in o["stream"]:
        return None
    return base64.b64decode(o["stream"]["data"])


def resolve(objs, v):
    return objs.get(v) if isinstance(v, str) and v.endswith(" R") else None


# Byte 0 of a font_program_fuzz input: the kind of font the program is in.
def font_kind(file_key, subtype, cid_subtype):
    if cid_subtype is None:
        if file_key == "/FontFile":
            return 0
        if file_key == "/FontFile2":
            return 3
        return {"/Type1C": 2, "/OpenType": 4}.get(subtype)
    if cid_subtype == "/CIDFontType0":
        return {"/CIDFontType0C": 5, "/OpenType": 6}.get(subtype)
    return 7 if file_key == "/FontFile2" else None


def embedded_fonts(name, path, seen):
    objs = objects(path)
    for o in objs.values():
        d = dict_of(o)
        if d.get("/Type") != "/Font" or d.get("/Subtype") not in ("/Type1", "/TrueType", "/Type0"):
            continue
        cid_subtype, flags = None, 0
        font = d
        if d["/Subtype"] == "/Type0":
            kids = d.get("/DescendantFonts")
            if not isinstance(kids, list) or not kids:
                continue
            font = dict_of(resolve(objs, kids[0]))
            cid_subtype = font.get("/Subtype")
        descriptor = dict_of(resolve(objs, font.get("/FontDescriptor")))
        if descriptor.get("/Flags", 0) & 4:
            flags |= 1
        if isinstance(d.get("/Encoding"), str) and d["/Encoding"].endswith(" R"):
            flags |= 2
        for key in ("/FontFile", "/FontFile2", "/FontFile3"):
            stream = resolve(objs, descriptor.get(key))
            program = data_of(stream)
            if program is None:
                continue
            kind = font_kind(key, dict_of(stream).get("/Subtype"), cid_subtype)
            if kind is None or len(program) + 2 > MAX_FONT:
                continue
            digest = hashlib.sha1(program).hexdigest()
            if digest in seen:
                continue
            seen.add(digest)
            base = d.get("/BaseFont", "/font")[1:].split("+")[-1]
            put("font_program_fuzz", "%s_%s_%d" % (name, base, kind), bytes([kind, flags]) + program)
            if kind == 7:
                # The same program with a CIDToGIDMap stream.
                put("font_program_fuzz", "%s_%s_8" % (name, base), bytes([8, flags]) + program)


def pfb(pfa):
    """The PFB form of a PFA file: clear text, binary eexec part, trailer."""
    eexec = pfa.index(b"eexec") + 5
    while pfa[eexec:eexec + 1] in (b"\r", b"\n", b" "):
        eexec += 1
    trailer = pfa.rindex(b"cleartomark")
    while pfa[trailer - 1:trailer] in (b"0", b"\n", b"\r"):
        trailer -= 1
    hexpart = b"".join(pfa[eexec:trailer].split())
    try:
        binary = bytes.fromhex(hexpart.decode("ascii"))
    except ValueError:
        binary = pfa[eexec:trailer]

    def seg(t, body):
        return bytes([0x80, t]) + struct.pack("<I", len(body)) + body

    return seg(1, pfa[:eexec]) + seg(2, binary) + seg(1, pfa[trailer:]) + b"\x80\x03"


def cff_table(otf):
    """The 'CFF ' table of an OpenType font."""
    count = struct.unpack(">H", otf[4:6])[0]
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", otf[12 + 16 * i:28 + 16 * i])
        if tag == b"CFF ":
            return otf[offset:offset + length]
    return None


def font_files():
    symbols = open(URW + "StandardSymbolsPS.t1", "rb").read()
    dingbats = open(URW + "D050000L.t1", "rb").read()
    put("font_program_fuzz", "urw_D050000L_pfa_1", bytes([1, 1]) + dingbats)
    put("font_program_fuzz", "urw_StandardSymbolsPS_pfb_1", bytes([1, 1]) + pfb(symbols))
    put("font_program_fuzz", "urw_StandardSymbolsPS_fontfile_0", bytes([0, 3]) + symbols)
    otf = open(URW_OTF + "StandardSymbolsPS.otf", "rb").read()
    put("font_program_fuzz", "urw_StandardSymbolsPS_otf_4", bytes([4, 1]) + otf)
    put("font_program_fuzz", "urw_StandardSymbolsPS_otf_6", bytes([6, 4]) + otf)
    put("font_program_fuzz", "urw_StandardSymbolsPS_cff_2", bytes([2, 1]) + cff_table(otf))
    cid = open(os.path.join(REPO, "pdflib/tests/data/fonts/nimbus_cid.cff"), "rb").read()
    put("font_program_fuzz", "urw_nimbus_cid_5", bytes([5, 4]) + cid)
    put("font_program_fuzz", "urw_nimbus_cid_5_vertical", bytes([5, 2 | 8]) + cid)


# CMaps of the host's folder: small ones whole, as embedded streams, and the
# names of larger ones (several reach their parents through usecmap).
EMBEDDED_CMAPS = ["Adobe-Japan1/90ms-RKSJ-V", "Adobe-Japan1/UniJIS-UCS2-V", "Adobe-Japan1/Identity-V",
                  "Adobe-GB1/GBK-EUC-V", "Adobe-Korea1/KSC-EUC-V", "Adobe-CNS1/B5pc-V", "Adobe-Japan1/Hankaku",
                  "Adobe-Japan1/Ext-RKSJ-V", "Adobe-Japan1/Adobe-Japan1-0"]
NAMED_CMAPS = ["Identity-H", "90ms-RKSJ-V", "UniJIS-UCS2-H", "GBK-EUC-H", "KSC-EUC-V", "B5pc-H", "NoSuchCMap",
               "../Identity-H"]
# The CMaps also given as the encoding of a Type 0 font (a few: the replay
# under CTest parses every seed).
AS_FONT = {"Identity-H", "90ms-RKSJ-V", "NoSuchCMap", "Identity-V", "Hankaku"}
MAX_TOUNICODE = 10


def cmaps(pdfs):
    for rel in EMBEDDED_CMAPS:
        path = os.path.join(CMAPS, rel)
        if not os.path.exists(path):
            continue
        text = open(path, "rb").read()
        if len(text) > 32 * 1024:
            continue
        name = os.path.basename(rel)
        put("cmap_fuzz", "embedded_" + name, b"\x00" + text)
        if name in AS_FONT:
            put("cmap_fuzz", "embedded_font_" + name, b"\x02" + text)
    for name in NAMED_CMAPS:
        put("cmap_fuzz", "named_" + name.replace("/", "_").replace(".", "_"), b"\x01" + name.encode() + b"\n")
        if name in AS_FONT:
            put("cmap_fuzz", "named_font_" + name.replace("/", "_").replace(".", "_"), b"\x03" + name.encode() + b"\n")
    seen = set()
    for name, path in sorted(pdfs.items()):
        for o in objects(path).values():
            data = data_of(o)
            if data is None or b"begincmap" not in data or len(data) > 16 * 1024:
                continue
            digest = hashlib.sha1(data).hexdigest()
            if digest in seen or len(seen) >= MAX_TOUNICODE:
                continue
            seen.add(digest)
            put("cmap_fuzz", "tounicode_%s_%d" % (name, len(seen)), b"\x02" + data)


def pages(pdfs, work):
    """One-page PDFs, streams uncompressed, for the page targets."""
    for name, path in sorted(pdfs.items()):
        count = int(subprocess.run(["qpdf", "--warning-exit-0", "--show-npages", path], check=True,
                                   stdout=subprocess.PIPE).stdout.decode().strip())
        for page in range(1, min(count, 3) + 1):
            out = os.path.join(work, "%s_p%d.pdf" % (name, page))
            run(["qpdf", "--warning-exit-0", "--qdf", "--object-streams=disable", path, "--pages", ".", str(page), "--", out], work)
            data = open(out, "rb").read()
            if len(data) > MAX_PDF:
                continue
            seed = "%s_p%d" % (name, page)
            put("element_parser_fuzz", seed, data)
            put("teng_trap_fuzz", seed, data)


def main():
    for target in ("font_program_fuzz", "cmap_fuzz", "element_parser_fuzz", "teng_trap_fuzz"):
        clear(target)
    work = tempfile.mkdtemp(prefix="vorn-seeds-")
    try:
        pdfs = make_pdfs(work)
        seen = set()
        for name, path in sorted(pdfs.items()):
            embedded_fonts(name, path, seen)
        font_files()
        cmaps(pdfs)
        pages(pdfs, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
