#!/usr/bin/env python3
"""Writes the seeds of the fuzz targets over the small files a user hands the
plug-ins, in PDF object syntax as the framework writes them (a header line,
one object per value, a classic cross-reference table):

  plugin_prefs_fuzz  preferences files ("%VornPrefs-1.0") with the merge and
                     the compare plug-ins' entries, and damaged ones (a root
                     or entry that is not a dictionary, a reference loop, a
                     wrong offset, dialogs placed at the ends of the
                     integers); some followed by a line "=== host-config"
                     and a configuration file of the host (the default one
                     of platform/win32/data, several installations, lines
                     it skips)
  trap_params_fuzz   trap-parameter files ("%VornTrapParams-1.0"): parameter
                     sets, trapping details, both in one file, values out of
                     range and of the wrong type

One file of each target is also rewritten by qpdf with object streams and a
cross-reference stream. Run from anywhere; needs qpdf. The files are kept in
git and replayed by CTest, so this script is not needed to build."""
import os
import subprocess

SEEDS = os.path.dirname(os.path.abspath(__file__))


def write(target, name, header, objects, bad_offset=False):
    head = header.encode() + b"\n"
    body = b""
    offsets = []
    for i, o in enumerate(objects, 1):
        offsets.append(len(head) + len(body) + (7 if bad_offset and i == 2 else 0))
        body += b"%d 0 obj\n%s\nendobj\n" % (i, o.encode())
    xref = b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        xref += b"%010d 00000 n \n" % off
    trailer = b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, len(head) + len(body))
    folder = os.path.join(SEEDS, target)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(head + body + xref + trailer)
    return path


def rewrite(path, name):
    # qpdf warns that the header is not a PDF header (exit 3) and writes the file.
    out = os.path.join(os.path.dirname(path), name)
    r = subprocess.run(["qpdf", "--object-streams=generate", "--no-original-object-ids", path, out],
                       stderr=subprocess.DEVNULL)
    if r.returncode not in (0, 3):
        raise SystemExit("qpdf failed on " + path)


def prefs():
    t, h = "plugin_prefs_fuzz", "%VornPrefs-1.0"
    merge = ("<< /User << /HighlightColor [255 0 128] >> /Merge << /PosX 40 /PosY 60 /SizeX 420 /SizeY 300 >> "
             "/Output << /PosX 10 /PosY 10 /SizeX 0 /SizeY 0 /Retrap true >> /Progress << /PosX -5 /PosY 99999 >> >>")
    compare = ("<< /Compare << /PosX 100 /PosY 120 /SizeX 500 /SizeY 380 /IgnoreTraps true "
               "/GenerateInkDifferences false /InkDifferenceColor [1 0 0.5] >> >>")
    both = write(t, "both.pref", h, ["<< /VORN_Preferences 2 0 R >>",
                                     "<< /VORN_Merge 3 0 R /VORN_Compare 4 0 R >>", merge, compare])
    rewrite(both, "both_objstm.pref")
    write(t, "merge_only.pref", h, ["<< /VORN_Preferences << /VORN_Merge %s >> >>" % merge])
    write(t, "compare_only.pref", h, ["<< /VORN_Preferences << /VORN_Compare %s >> >>" % compare])
    write(t, "odd_values.pref", h, [
        "<< /VORN_Preferences << /VORN_Merge << /User << /HighlightColor [1.5 (x) /N 4] >> /Output [1 2] >> "
        "/VORN_Compare << /Compare << /PosX 2147483647 /PosY -2147483648 /SizeX 1e30 /IgnoreTraps 1 "
        "/InkDifferenceColor [2 -1] >> >> >> >>"])
    write(t, "root_not_dict.pref", h, ["<< /VORN_Preferences 7 >>"])
    write(t, "entry_not_dict.pref", h,
          ["<< /VORN_Preferences << /VORN_Merge (text) /VORN_Compare [1] /Other << /A 1 >> >> >>"])
    write(t, "loop.pref", h, ["<< /VORN_Preferences 2 0 R >>", "<< /VORN_Merge 3 0 R /VORN_Compare 2 0 R >>",
                              "<< /User 3 0 R /Merge << /Up 2 0 R >> >>"])
    write(t, "bad_offset.pref", h, ["<< /VORN_Preferences 2 0 R >>", "<< /VORN_Merge << >> >>"], bad_offset=True)
    far = "<< /PosX 2147483647 /PosY 2147483647 /SizeX 2147483647 /SizeY 1 >>"
    write(t, "placement_far.pref", h, [
        "<< /VORN_Preferences << /VORN_Merge << /Merge %s /Output %s /User << /HighlightColor [65536 -1 70000] >> >> "
        "/VORN_Compare << /Compare << /PosX -2147483648 /PosY -2147483648 /SizeX 2147483647 /SizeY 2147483647 "
        "/InkDifferenceColor [0.5 0.25 1] /GenerateInkDifferences true >> >> >> >>" % (far, far)])
    # The host's configuration after the preferences, or alone.
    with open(os.path.join(SEEDS, "..", "..", "platform", "win32", "data", "host-config.ini"), "rb") as f:
        default_config = f.read()
    several = (b"; several installations, the newest first\n"
               b"[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\7.0\\InstallPath]\n"
               b"@=\"${ConfigDir}/Install\"\n"
               b"[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\10.1\\InstallPath\\]\n"
               b"@=\"/nonexistent/a \\\"quoted\\\" path\"\n"
               b"\"Name\" = \"value\"\n"
               b"[HKEY_LOCAL_MACHINE\\Software\\Vorn\\pdfhost\\6.0.2]\n"
               b"[ ]\n[HKEY_CURRENT_USER\\Software\\\\Vorn]\n@=unquoted\n\"open\n# comment\n")
    for name, config in (("both_config.pref", default_config), ("merge_config.pref", several)):
        source = os.path.join(SEEDS, t, "both.pref" if name.startswith("both") else "merge_only.pref")
        with open(source, "rb") as f:
            prefs_file = f.read()
        with open(os.path.join(SEEDS, t, name), "wb") as f:
            f.write(prefs_file + b"=== host-config\n" + config)
    with open(os.path.join(SEEDS, t, "config_only.pref"), "wb") as f:
        f.write(b"=== host-config\n" + several)


def trap_params():
    t, h = "trap_params_fuzz", "%VornTrapParams-1.0"
    params = ("<< /TW 0.25 /VORN_TWY 0.25 /SL 0.1 /TCS 0.7 /STL 0.5 /VORN_CDL 2.0 /VORN_TRAPSHAPING /Normal "
              "/VORN_LINEJOIN /Miter /VORN_LINESPLIT 0.5 /VORN_MLIMIT 4 /VORN_OCL 0.1 /VORN_SLTHRESH 0.05 "
              "/BCL 0.95 /BDL 1.6 /BW 2.0 /VORN_BFSOL 12 /VORN_OPBG true /VORN_OPBB false /VORN_BSWOL 0.5 "
              "/VORN_SFSRL 9 /VORN_SFTWR 0.5 /IIT true /IR 150 /ITO true /ITP /Spread /VORN_ITI false "
              "/VORN_BITMAP 1 /VORN_BITMAPTIMEOUT 30 /VORN_CLICHO false /VORN_MITCOR true /VORN_KEEPAWAY true "
              "/VORN_KEEPAWAYDIR 1 /VORN_BNDRYRETRAP true /VORN_OBJRETRAP false /VORN_TEXTGROUPING 1 "
              "/VORN_TRAPTILINGPATTERN true /VORN_TRAPANNOTALLOWED false "
              "/CZD << /Cyan << /SL 0.2 /TCS 0.5 >> /Gold << /SL 0.3 /VORN_BINK true >> >> >>")
    details = ("<< /CD << /Cyan << /CN /Cyan /CT /Normal /ND 0.61 >> /Magenta << /CN /Magenta /ND 0.76 >> "
               "/Yellow << /CN /Yellow /ND 0.16 >> /Black << /CN /Black /CT /Opaque /ND 1.7 >> "
               "/Gold << /CN /Gold /CT /Transparent /ND 0.4 >> >> /TO [/Yellow /Magenta /Cyan /Black /Gold] >>")
    write(t, "params.vtp", h, ["<< /VORN_Preferences 2 0 R >>", params])
    write(t, "details.vtd", h, ["<< /VORN_TrappingDetails 2 0 R >>", details])
    both = write(t, "both.vtp", h, ["<< /VORN_Preferences 2 0 R /VORN_TrappingDetails 3 0 R >>", params, details])
    rewrite(both, "both_objstm.vtp")
    write(t, "odd_values.vtp", h, [
        "<< /VORN_Preferences << /TW -1 /VORN_TWY 1e30 /SL (x) /TCS 7 /VORN_TRAPSHAPING /Nothing /VORN_LINEJOIN 9 "
        "/IR 0 /VORN_BITMAP -3 /VORN_BITMAPTIMEOUT -1 /CZD << /Cyan 5 /Magenta << /SL [1] >> >> >> "
        "/VORN_TrappingDetails << /CD << /Cyan << /ND 99 /CT /Odd >> /Black 3 >> /TO [/Black /Nobody 4] >> >>"])
    write(t, "wrong_types.vtp", h,
          ["<< /VORN_Preferences [1 2 3] /VORN_TrappingDetails << /CD [/Cyan] /TO /Cyan >> >>"])
    write(t, "loop.vtp", h, ["<< /VORN_Preferences 2 0 R /VORN_TrappingDetails 3 0 R >>",
                             "<< /TW 0.2 /CZD << /Cyan 2 0 R >> >>", "<< /CD << /Cyan 3 0 R >> /TO [/Cyan] >>"])


if __name__ == "__main__":
    prefs()
    trap_params()
