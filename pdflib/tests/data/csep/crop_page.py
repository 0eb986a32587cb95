#!/usr/bin/env python3
"""crop_page.py IN PAGE X Y OUT [--no-group]: copies page PAGE of IN alone
into OUT with qpdf and makes its media box the 144 x 144 point window whose
lower left corner is (X, Y); the page content is left as the program that
made IN wrote it (unused resources are dropped by qpdf). With --no-group
the page's transparency group is dropped: a page group in DeviceRGB makes
Ghostscript compose the page in RGB and convert the result through its
colour management instead of by formula."""
import json
import subprocess
import sys
import tempfile

src, page, x, y, dst = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
with tempfile.TemporaryDirectory() as tmp:
    one = tmp + "/one.pdf"
    subprocess.run(["qpdf", "--empty", "--pages", src, page, "--", "--remove-unreferenced-resources=yes",
                    "--object-streams=disable", one], check=True)
    info = json.loads(subprocess.run(["qpdf", "--json-output=2", "--json-key=pages", "--json-key=qpdf", one],
                                     check=True, capture_output=True).stdout)
    ref = info["pages"][0]["object"]
    objects = info["qpdf"][1]
    page_obj = objects["obj:" + ref]["value"]
    page_obj["/MediaBox"] = [x, y, x + 144, y + 144]
    if "--no-group" in sys.argv[6:]:
        page_obj.pop("/Group", None)
    for key in ("/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"):
        page_obj.pop(key, None)
    update = {"qpdf": [{"jsonversion": 2, "pushedinheritedpageresources": False, "calledgetallpages": False,
                        "maxobjectid": info["qpdf"][0]["maxobjectid"]},
                       {"obj:" + ref: {"value": page_obj}}]}
    with open(tmp + "/update.json", "w") as f:
        json.dump(update, f)
    subprocess.run(["qpdf", one, "--update-from-json=" + tmp + "/update.json", "--compress-streams=y",
                    "--object-streams=generate", dst], check=True)
