#!/usr/bin/env bash
# Writes the seeds of merged_doc_fuzz (fuzz/seeds/merged_doc_fuzz/):
#  - merged documents made by the merge plug-in in the host program from the
#    plug-ins' test fixtures (two versions of a two-page job, a five-page
#    brochure, a one-page proof), saved as the user saves them;
#  - the two-page merge rewritten by qpdf (--qdf) and edited: a layer group
#    dropped from the optional content, layer names changed, a membership
#    dictionary pointing at a page, and report notes ("Lumerant" stamps with
#    their popups) added to the first page; each fixed up by fix-qdf and
#    compressed again by qpdf;
#  - page pairs of odd sizes made by Ghostscript from PostScript below: a
#    page of 300 x 200 beside one of 14400 x 10, and a page of 1 x 1 beside
#    a landscape A4 page; and one whose second page's boxes were edited to
#    be empty and turned inside out.
# Run from the repository root with the normal build in BUILD (default
# build): BUILD=build fuzz/seeds/make_merged_seeds.sh. Needs gs and qpdf.
# The files are kept in git: CTest replays them without this script.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build}
out=fuzz/seeds/merged_doc_fuzz
data=acrobatplugins/tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000

# Merges a.pdf and b.pdf through the merge plug-in and saves the result.
merge() {
  cp "$1" "$work/a.pdf"
  cp "$2" "$work/b.pdf"
  TMPDIR=$work "$BUILD/pdfhost" -p "$BUILD/plug_ins/Tarvik.api" --strict --open "$work/b.pdf" --open "$work/a.pdf" \
    --answer "file=$work/b.pdf" --answer "dialog=VORN:MergeDialog press Browse..." \
    --answer "dialog=VORN:MergeDialog press Merge" --menu "VORN_Merge:VORN:DMRG_MergeToolMenu" \
    --save-as "$3" > /dev/null 2>&1
}

merge $data/gs_a.pdf $data/gs_b.pdf "$out/job.pdf"
merge $data/pages_a.pdf $data/pages_b.pdf "$out/brochure.pdf"
merge $data/compare_a.pdf $data/compare_b.pdf "$out/proof.pdf"

# Edits of the two-page merge.
qpdf --qdf --object-streams=disable "$out/job.pdf" "$work/job_qdf.pdf"
edit() {
  python3 - "$work/job_qdf.pdf" "$work/edit.pdf" "$1" <<'PY'
import re, sys
src, dst, how = sys.argv[1], sys.argv[2], sys.argv[3]
d = open(src, "rb").read()
if how == "drop_group":
    # The first reference of the /OCGs array goes.
    d = re.sub(rb"(/OCGs \[\s*)\d+ 0 R", rb"\1", d, count=1)
elif how == "names":
    d = re.sub(rb"/Name \((Input|Output|Discarded)", lambda m: b"/Name (" + m.group(1) + b"\x00\xff", d)
elif how == "membership":
    d = re.sub(rb"/OCGs (\d+) 0 R", rb"/OCGs 1 0 R", d, count=1)
    d = re.sub(rb"/Type /OCMD\s*/OCGs \[", rb"/Type /OCMD /P /AllOff /OCGs [3 0 R ", d, count=1)
elif how == "notes":
    note = (b"/Annots [ << /Type /Annot /Subtype /Stamp /NM (Lumerant) /Name /Error /Rect [10 10 40 40] "
            b"/Contents (Page 1: 3 objects only in version B) /Popup << /Type /Annot /Subtype /Popup "
            b"/NM (LumerantPopup) /Rect [40 40 240 140] /Open true >> >> "
            b"<< /Type /Annot /Subtype /Text /NM (Lumerant) /Rect [0 0 0 0] /Popup 5 >> ]")
    d = re.sub(rb"(/Type /Page\b)", lambda m: m.group(1) + b" " + note, d, count=1)
open(dst, "wb").write(d)
PY
  fix-qdf < "$work/edit.pdf" > "$work/fixed.pdf"
  qpdf --object-streams=generate "$work/fixed.pdf" "$out/$2" || [ $? -eq 3 ]
}
edit drop_group job_eleven_groups.pdf
edit names job_odd_names.pdf
edit membership job_odd_membership.pdf
edit notes job_report_notes.pdf

# Page pairs of odd sizes.
cat > "$work/sizes.ps" <<'PS'
%!PS
<< /PageSize [300 200] >> setpagedevice
0 0 1 0 setcmykcolor 20 20 100 80 rectfill
/Helvetica findfont 12 scalefont setfont 30 150 moveto (Small page) show
showpage
<< /PageSize [14400 10] >> setpagedevice
1 0 0 0 setcmykcolor 0 0 14400 10 rectfill
0 0 0 1 setcmykcolor 2 setlinewidth 0 5 moveto 14400 5 lineto stroke
showpage
PS
cat > "$work/tiny.ps" <<'PS'
%!PS
<< /PageSize [1 1] >> setpagedevice
0 1 0 0 setcmykcolor 0 0 1 1 rectfill
showpage
<< /PageSize [842 595] >> setpagedevice
0 0 0 1 setcmykcolor 100 100 600 400 rectfill
showpage
PS
for name in sizes tiny; do
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=/prepress -sOutputFile="$out/pair_$name.pdf" "$work/$name.ps"
done
qpdf --qdf --object-streams=disable "$out/pair_sizes.pdf" "$work/sizes_qdf.pdf"
python3 - "$work/sizes_qdf.pdf" "$work/boxes.pdf" <<'PY'
import re, sys
d = open(sys.argv[1], "rb").read()
# The second page's boxes: an empty media box and a crop box inside out.
boxes = [m.start() for m in re.finditer(rb"/MediaBox \[[^\]]*\]", d)]
if len(boxes) >= 2:
    s = boxes[1]
    e = d.index(b"]", s) + 1
    d = d[:s] + b"/MediaBox [0 0 0 0] /CropBox [500 300 -20 -40]" + d[e:]
open(sys.argv[2], "wb").write(d)
PY
fix-qdf < "$work/boxes.pdf" > "$work/boxes_fixed.pdf"
qpdf --object-streams=generate "$work/boxes_fixed.pdf" "$out/pair_empty_boxes.pdf" || [ $? -eq 3 ]
ls -l "$out"
