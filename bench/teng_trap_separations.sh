#!/bin/sh
# What two builds' traps change on the press: every page is trapped by both
# teng_trap_bench programs (OLD, NEW), and the untrapped page and both
# trapped pages are separated into their inks by Ghostscript (tiffsep,
# 300 dpi). Per page and ink: the pixels where the two trapped pages differ,
# and the largest distance (in device pixels, 8-neighbour steps) of such a
# pixel from a trap edge of OLD, a trap edge being a pixel on either side of
# the border of what OLD's traps changed against the untrapped page (in any
# ink), or of the border between two of its traps.
#
#   bench/teng_trap_separations.sh OLD NEW [INPUT...]
#
# INPUT as for teng_trap_compare.sh (a PDF file, all its pages; gen:K);
# without inputs the pages of make_trap_pages.sh and gen:100, gen:1000.
# Needs gs and python3 with numpy (apt-get install ghostscript python3-numpy).
set -e
old=${1:?usage: teng_trap_separations.sh OLD NEW [INPUT...]}
new=${2:?usage: teng_trap_separations.sh OLD NEW [INPUT...]}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
    pages=${TMPDIR:-/tmp}/vorn-trap-pages
    sh "$here/make_trap_pages.sh" "$pages" >/dev/null
    set -- "$pages"/*.pdf gen:100 gen:1000
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sep() { # pdf page(from 1) dir
    mkdir -p "$3"
    gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=tiffsep -r300 -sCompression=none -dFirstPage="$2" -dLastPage="$2" \
        -sOutputFile="$3/s.tif" "$1"
}
printf '%-28s %-8s %9s %9s %9s %8s\n' page ink trap_px differ max_dist borders
for in in "$@"; do
    case "$in" in
    gen:*) n=1; src=${TMPDIR:-/tmp}/teng_trap_$(echo "$in" | cut -d: -f2).pdf ;;
    *) n=$(qpdf --show-npages "$in"); src=$in ;;
    esac
    p=0
    while [ $p -lt "$n" ]; do
        rm -rf "$work"/*
        a=$("$old" --page "$in" $p 1 "" "$work/old.pdf" | grep '^RESULT')
        b=$("$new" --page "$in" $p 1 "" "$work/new.pdf" | grep '^RESULT')
        ta=$(echo "$a" | awk '{ for (i = 1; i < NF; ++i) if ($i == "borders") print $(i + 1) }')
        tb=$(echo "$b" | awk '{ for (i = 1; i < NF; ++i) if ($i == "borders") print $(i + 1) }')
        sep "$src" $((p + 1)) "$work/plain"
        sep "$work/old.pdf" $((p + 1)) "$work/old"
        sep "$work/new.pdf" $((p + 1)) "$work/new"
        /usr/bin/python3 - "$work" "$(basename "$in")#$p" "$ta/$tb" "$here/../pdflib/tests/data/csep" <<'EOF'
import os, sys
import numpy as np

sys.path.insert(0, sys.argv[4])
from tiff_to_pgm import read_tiff  # the reader of tiffsep's planes the separation tests use


def plane(path):
    w, h, pixels = read_tiff(path)
    return np.frombuffer(pixels, dtype=np.uint8).reshape(h, w)

work, name, traps = sys.argv[1], sys.argv[2], sys.argv[3]
inks = sorted(f for f in os.listdir(work + '/old') if f.startswith('s(') and f.endswith(').tif'))
planes = {k: [plane('%s/%s/%s' % (work, side, k)) for side in ('plain', 'old', 'new')] for k in inks}
# What the traps of the old build changed, in any ink, and its border.
trapped = np.zeros(planes[inks[0]][0].shape, dtype=bool)
for plain, a, b in planes.values():
    trapped |= a != plain
edge = np.zeros_like(trapped)
for axis in (0, 1):
    # A trap's border: where trapped meets untrapped, or where two traps of
    # different inks meet (the old build's values change next to a trap).
    step = np.diff(trapped.astype(np.int8), axis=axis) != 0
    near = np.zeros_like(step)
    for plain, a, b in planes.values():
        near |= np.diff(a.astype(np.int16), axis=axis) != 0
    if axis == 0:
        step |= near & (trapped[1:, :] | trapped[:-1, :])
    else:
        step |= near & (trapped[:, 1:] | trapped[:, :-1])
    if axis == 0:
        edge[1:, :] |= step
        edge[:-1, :] |= step
    else:
        edge[:, 1:] |= step
        edge[:, :-1] |= step
def grow(m):
    # One pixel more in every direction (8 neighbours).
    g = m.copy()
    g[1:, :] |= m[:-1, :]
    g[:-1, :] |= m[1:, :]
    h = g.copy()
    h[:, 1:] |= g[:, :-1]
    h[:, :-1] |= g[:, 1:]
    return h
for ink in inks:
    plain, a, b = planes[ink]
    diff = a != b
    # The largest distance (8-neighbour steps) of a differing pixel from
    # the nearest edge pixel; more than 50 is printed as 99.
    worst, near = 0, edge
    while (diff & ~near).any():
        worst += 1
        if worst > 50:
            worst = 99
            break
        near = grow(near)
    print('%-28s %-8s %9d %9d %9d %8s' % (name, ink[2:-5], int(((a != plain) | (b != plain)).sum()), int(diff.sum()),
                                         worst, traps))
EOF
        p=$((p + 1))
    done
done
