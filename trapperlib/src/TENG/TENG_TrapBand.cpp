#include "TENG/TENG_TrapBand.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BandShape.h"
#include "TENG/TENG_BorderLookup.h"
#include "TENG/TENG_Corners.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_RegionContours.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_Stroke.h"
#include "TENG/TENG_Vertex.h"

namespace TENG_TrapBand_impl {

// The work sets of the band construction, kept with the context from one
// band to the next (each with the capacities the construction reuses): five
// for the construction of one band, four for its shaping, and the stroker's
// work tables (which every stroke empties before use).
struct BandSets : TENG_WorkRecord {
    BandSets() {
        for (std::unique_ptr<TENG_SpathSet>& s : core) s = MakeSet();
        for (std::unique_ptr<TENG_SpathSet>& s : build) s = MakeSet();
    }
    static std::unique_ptr<TENG_SpathSet> MakeSet() {
        return std::make_unique<TENG_SpathSet>(
            TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100});
    }
    TENG_SpathSet& Core(int k) { return *core[k]; }
    TENG_SpathSet& Build(int k) { return *build[k]; }

    std::unique_ptr<TENG_SpathSet> core[5];
    std::unique_ptr<TENG_SpathSet> build[4];
    std::unique_ptr<TENG_StrokeScratch, TENG_StrokeScratchDeleter> stroke = TENG_MakeStrokeScratch();
};

void TakeSettings(const TENG_SpathSet& from, TENG_SpathSet& to) {
    to.tol = from.tol;
    to.dot_len = from.dot_len;
    to.same_side_tol = from.same_side_tol;
    to.opposite_side_tol = from.opposite_side_tol;
    to.labelling_fallback = from.labelling_fallback;
}

void Fresh(TENG_SpathSet& set, const TENG_SpathSet& settings) {
    set.Clear();
    TakeSettings(settings, set);
}

void Truncate(TENG_SpathSet& set, int n) {
    if (n >= set.nspaths) return;
    set.nspaths = n;
    set.spaths.count = n;
    if (set.nclip > n) set.nclip = n;
}

// Replaces the content of dst by the spaths of src.
void CopyContent(TENG_SpathSet& dst, const TENG_SpathSet& src) {
    const double t = dst.tol, d = dst.dot_len;
    dst.Clear();
    dst.tol = t;
    dst.dot_len = d;
    copy_spaths(dst, src, 0, -1);
}

// Appends the run of arcs from firstArc up to endArc (the whole spath when
// they are one arc) as one spath.
void AppendArcRun(const TENG_Context& c, int spath, int firstArc, int endArc, TENG_Geometry& dst) {
    dst.spaths.count = std::max(dst.spaths.count, dst.nspaths);
    if (firstArc == endArc) {
        copy_spath_whole(c, spath, 0, dst);
        dst.Head(dst.spaths.count - 1).open = 0;
        ++dst.nspaths;
        return;
    }
    TENG_SpathHead& h = dst.AppendSpathRecord();
    h.first_seg = dst.segs.count;
    int counter = 0;
    append_edge_parts(c, spath, arc_position(c.arcs[firstArc]), arc_position(c.arcs[endArc]), 1, dst, counter);
    dst.Head(dst.spaths.count - 1).open = 1;
    ++dst.nspaths;
}

// Simplifies the operands of src (split at src.nclip) with the two modes,
// replacing src's content by the result. False on failure (src unchanged).
bool Combine(TENG_SpathSet& src, int clipRule, int ownRule, const int* ranges, TENG_SpathSet& scratch) {
    Fresh(scratch, src);
    if (!simplify_path(src, scratch, src.nclip > 0 ? 1 : 0, 1, clipRule, ownRule, ranges, 1)) return false;
    CopyContent(src, scratch);
    return true;
}

// Unites the spaths of src (all of them, one operand) into dst: the
// incremental simplifier when asked for and there is more than one spath.
bool Unite(TENG_SpathSet& src, TENG_SpathSet& dst, bool incremental, BandSets& w) {
    src.nclip = 0;
    if (incremental && src.nspaths > 1) {
        if (!simplify_incr2(src, w.Core(2), w.Core(3), w.Core(4), 2, 0, 0, nullptr)) return false;
        copy_spaths(dst, src, 0, -1);
        return true;
    }
    return simplify_path(src, dst, 0, 1, 1, 1, nullptr, 1) != 0;
}

// The largest id and paint position among the objects (0 without objects):
// what the context kept for the objects up to some index, extended over the
// objects after it, or found anew when the table is now shorter than that.
void LargestIdAndZ(TENG_Context& c, int& id, int& z) {
    int from = c.largest_for_count;
    if (from < 1 || from > c.objects.count) {
        from = 1;
        c.largest_id = c.largest_z = 0;
    }
    for (int k = from; k < c.objects.count; ++k) {
        c.largest_id = std::max(c.largest_id, c.Obj(k).id);
        c.largest_z = std::max(c.largest_z, c.Obj(k).z);
    }
    c.largest_for_count = c.objects.count;
    id = c.largest_id;
    z = c.largest_z;
}

// The tolerances a retry or an anisotropic stroke changes, put back on leaving.
struct SavedTolerances {
    TENG_Context& c;
    TENG_SpathSet& out;
    TENG_SpathSet& work;
    double ct, cd, ot, od, wt, wd;
    SavedTolerances(TENG_Context& cc, TENG_SpathSet& o, TENG_SpathSet& w)
        : c(cc), out(o), work(w), ct(cc.tol), cd(cc.CoordTol()), ot(o.tol), od(o.dot_len), wt(w.tol), wd(w.dot_len) {}
    void Scale(double f) {
        c.tol *= f;
        c.CoordTol() *= f;
        out.tol *= f;
        out.dot_len *= f;
        work.tol *= f;
        work.dot_len *= f;
    }
    ~SavedTolerances() {
        c.tol = ct;
        c.CoordTol() = cd;
        out.tol = ot;
        out.dot_len = od;
        work.tol = wt;
        work.dot_len = wd;
    }
};

double MiterThreshold(double limit) {
    if (!(limit >= 1.0)) limit = 1.0;
    const double pi = 4 * std::atan(1.0);
    return std::max(std::cos(pi - 2 * std::asin(1.0 / limit)), -0.999999);
}

// One construction; false when the band cannot be had.
bool CoreOnce(TENG_Context& c, const TENG_BandRequest& request, TENG_ShapingInfo& info, TENG_SpathSet& out,
              TENG_SpathSet& work) {
    const int spath = request.run.spath, firstArc = request.run.first_arc, endArc = request.run.end_arc;
    const int side = request.side;
    const double w1 = request.width_x, w2 = request.width_y;
    const TENG_TrapParams& params = request.params;
    BandSets& w = work_record<BandSets>(c);
    TENG_SpathSet& chain = w.Core(0);
    TENG_SpathSet& strokes = w.Core(1);
    Fresh(chain, out);
    Fresh(strokes, out);
    const int stamp = next_mark(c);
    const bool shaping = info.attempt != 0;

    double ratio = w2 > 0 ? w1 / w2 : 1.0;
    if (!std::isfinite(ratio) || !(ratio > 0) || std::fabs(ratio - 1.0) <= 1e-10) ratio = 1.0;

    double miterCos = -0.999999;
    const int join = trap_band_join(params, shaping ? 1 : 0, miterCos);

    const TENG_Arc& fa = c.arcs[firstArc];
    const int first = arc_side_object(c, fa, 'r'), second = arc_side_object(c, fa, 'l');
    const int receiving = side == 0 ? second : first;
    const int spreading = side == 0 ? first : second;

    // The receiving side of the chain gets the width; the other side only a
    // sliver, so that the band hardly reaches into the spreading object.
    const double sliver = std::min(w2, 5 * c.tol);
    const double leftWidth = side == 0 ? w2 : sliver;
    const double rightWidth = side == 0 ? sliver : w2;

    bool whole = false;
    info.closed = 0;
    if (firstArc == endArc) {
        info.closed = 1;
        whole = true;
        if (fa.xp >= 0) {
            std::vector<TENG_VertexArc> at;
            if (arcs_at_vertex(c, fa.xp, at, 0, 0) && at.size() > 2) whole = false;
        }
    }
    if (params.keepAwayEnabled && !params.clippedChoke && !params.miteredCorner) whole = true;

    Fresh(out, out);
    Fresh(work, out);

    std::optional<SavedTolerances> anisotropic;
    anisotropic.emplace(c, out, work);
    if (ratio > 1.0) anisotropic->Scale(1.0 / ratio);
    Fresh(chain, out);
    Fresh(strokes, out);

    // The chain.
    const double reach = std::max(w1, w2) * 1.5 * (shaping ? info.limit : 1.0);
    int closed = 0;
    if (!run_outline_chain(spreading, c, chain, request.run, reach, closed, stamp, info.outline) ||
        chain.nspaths == 0) {
        Fresh(chain, out);
        AppendArcRun(c, spath, firstArc, endArc, chain);
        closed = firstArc == endArc ? 1 : 0;
    }
    if (chain.nspaths == 0 || chain.Spath(0).nsegs == 0) return false;
    if (shaping) {
        run_end_points(spreading, c, spath, firstArc, endArc, reach, info, stamp);
        TENG_Box b;
        spaths_bounds(chain, 0, -1, b, 0);
        info.width = b.xmax - b.xmin;
        info.height = b.ymax - b.ymin;
        if (chain.Spath(0).nsegs < 7) {
            double a = 0, p = 0;
            spath_area(chain, 0, 0, 1, a, p);
            if (p > 1e-20) info.ratio = a / (2 * p);
        }
    }
    if (ratio != 1.0) {
        const double m[6] = {1.0 / ratio, 0, 0, 1, 0, 0};
        transform_spaths(chain, 0, -1, m);
    }

    // The stroke and its outline.
    std::int32_t mode = 2;
    TENG_StrokeRequest r{};
    r.src = &chain;
    r.spath = 0;
    r.dst = &strokes;
    r.closed = closed ? 1 : 0;
    r.start = {0, TENG_WholePiece, 0.0};
    r.end = {std::max(chain.Spath(0).nsegs - 1, 0), TENG_WholePiece, 1.0};
    r.right_width = rightWidth;
    r.left_width = leftWidth;
    r.cap = 0;
    r.join = join;
    r.miter_cos = miterCos;
    r.half_tol = 0.5 * out.tol;
    r.tol = out.tol;
    r.mode = &mode;
    r.smooth = 0;
    r.band_stroke = 1;
    r.scratch = w.stroke.get();
    stroke_to_outline(r);
    if (strokes.nspaths == 0) return false;
    if (ratio != 1.0) {
        const double m[6] = {ratio, 0, 0, 1, 0, 0};
        transform_spaths(strokes, 0, -1, m);
    }
    if (!Unite(strokes, work, w2 > 1.0 || mode == 1, w) || work.nspaths == 0) return false;
    // The tolerances changed for the anisotropic stroke come back here.
    anisotropic.reset();

    if (side == -1) {
        CopyContent(out, work);
        return out.nspaths > 0;
    }

    // Cut the outline down to what the receiving objects show: the outline
    // as a probe object above every page object, traced over the receivers.
    int receivers[3] = {receiving, 0, 0};
    int nrec = 1;
    if (shaping)
        for (int i = 0; i < info.nreceivers && i < 2; ++i)
            if (info.receivers[i] != 0) receivers[nrec++] = info.receivers[i];
    {
        TENG_SpathSet& probe = w.Core(1);
        Fresh(probe, out);
        copy_spaths(probe, work, 0, -1);
        const int firstNewArc = c.arcs.Count();
        probe_begin(c, receivers, nrec);
        bool traced = false;
        try {
            TENG_Descriptor desc{};
            const int objectsBefore = c.objects.count;
            int largestId = 0, largestZ = 0;
            LargestIdAndZ(c, largestId, largestZ);
            insert_object(probe, c, {-1, -1, 1, 1},
                          {std::min(largestId + 1, TENG_MaxObjectId), desc, largestZ + 1, nullptr, nullptr});
            if (c.objects.count > objectsBefore) {
                Fresh(out, out);
                // The probe's arcs carry its own value where it lies over a
                // receiving object.
                traced = region_contours({c.probe_outside, spath, firstArc, next_mark(c)}, c, out, firstNewArc,
                                         {nullptr, 0}, {receivers + 1, nrec - 1}) != 0;
            }
        } catch (...) {
            probe_end(c);
            throw;
        }
        probe_end(c);
        if (!traced || out.nspaths == 0) Fresh(out, out);
    }
    if (out.nspaths == 0) {
        TENG_SpathSet& region = w.Core(0);
        TENG_SpathSet& piece = w.Core(1);
        for (int i = 0; i < nrec; ++i) {
            const int object = receivers[i];
            const int objectStamp = next_mark(c);
            Fresh(region, out);
            bool ok = band_region_contours(object, c, region, spath, firstArc, objectStamp, work) != 0;
            int outer = 0;
            if (ok && region.nspaths > 0) ok = spath_winding_class(region, -1, outer) != 0;
            if (ok && region.nspaths > 0) {
                Fresh(piece, out);
                copy_spaths(piece, work, 0, -1);
                piece.nclip = piece.nspaths;
                copy_spaths(piece, region, 0, -1);
                ok = Combine(piece, 1, outer ? 1 : 3, nullptr, w.Core(2));
            } else if (ok) {
                Fresh(piece, out);
                copy_spaths(piece, work, 0, -1);
            }
            if (ok && !shaping) ok = clip_band(piece, c, receiving, spreading, w.Core(2), w.Core(3)) >= 0;
            if (!ok || piece.nspaths == 0) {
                if (i == 0) return false;
                continue;
            }
            if (i == 0) {
                CopyContent(out, piece);
            } else {
                copy_spaths(out, piece, 0, -1);
                out.nclip = 0;
                if (!Combine(out, 1, 1, nullptr, w.Core(2))) return false;
            }
        }
    }
    if (out.nspaths == 0) return false;

    // Finish: the pieces that belong to the run, the corners at its ends.
    const int trimmed = trim_band_pieces(out, c, spath, firstArc, endArc, side == 1 ? 1 : 0, 1, work);
    if (trimmed <= 0 || out.nspaths == 0) return false;
    if (!shaping && !whole) {
        TENG_SpathSet& scratch = w.Core(0);
        for (int end : {1, -1}) {
            int continuing = 0;
            Fresh(scratch, out);
            trap_corner(c, {request.run, side == 0 ? -1 : 1, end}, std::max(w1, w2), params, out, scratch, continuing);
        }
    }
    return out.nspaths > 0;
}
}  // namespace TENG_TrapBand_impl

double trap_band_miter_threshold(double miterLimit) { return TENG_TrapBand_impl::MiterThreshold(miterLimit); }

int trap_band_join(const TENG_TrapParams& params, int shapingAttempt, double& miterCos) {
    miterCos = -0.999999;
    switch (params.lineJoin) {
    case 0:
        miterCos = trap_band_miter_threshold(params.miterLimit);
        return shapingAttempt && params.miterLimit <= 2.5 ? 1 : 0;
    case 1: return 1;
    default: return shapingAttempt ? 1 : 2;
    }
}

bool trap_band_core(TENG_Context& c, const TENG_BandRequest& request, TENG_ShapingInfo& info, TENG_SpathSet& out,
                    double& area, TENG_SpathSet& work, int retry) {
    const double w1 = request.width_x, w2 = request.width_y;
    using namespace TENG_TrapBand_impl;
    const TENG_ShapingInfo saved = info;
    for (int run = retry ? 1 : 0; run < 2; ++run) {
        info = saved;
        bool ok = false;
        {
            SavedTolerances finer(c, out, work);
            if (run == 1) finer.Scale(0.333);
            ok = CoreOnce(c, request, info, out, work);
        }
        if (!ok) return false;
        double perimeter = 0;
        spaths_area_length(out, 0, -1, area, perimeter);
        if (std::fabs(area) <= 2 * perimeter * std::max(w1, w2)) return true;
    }
    return false;
}

namespace TENG_TrapBand_impl {
// Appends the spaths of an object's outline whose bounds come within margin of
// the box, in their order; returns how many. A spath whose bounds stay farther
// away winds round no place of the box and meets nothing in it: it leaves a
// band inside the box as it is, in or out of the object, and taking it would
// only make the analysis go over the whole outline (a block of text) for every
// band.
int AppendObjectOutlineNear(const TENG_Context& c, int object, const TENG_Box& box, double margin,
                            TENG_SpathSet& dst) {
    const TENG_Object& o = c.Obj(object);
    int taken = 0;
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        TENG_Box b;
        spath_bounds(s, c, b, 1);
        if (!boxes_overlap(b, box, margin)) continue;
        copy_spaths(dst, c, s, 1);
        ++taken;
    }
    return taken;
}

TENG_Box SetBox(const TENG_SpathSet& set) {
    TENG_Box b = TENG_EmptyBox;
    if (set.nspaths > 0) spaths_bounds(set, 0, -1, b, 1);
    return b;
}

// Scales the tolerances of three sets for the duration.
struct ScaledSets {
    TENG_SpathSet* sets[3];
    double tol[3], dot[3];
    ScaledSets(TENG_SpathSet& a, TENG_SpathSet& b, TENG_SpathSet& cc, double f) : sets{&a, &b, &cc} {
        for (int i = 0; i < 3; ++i) {
            tol[i] = sets[i]->tol;
            dot[i] = sets[i]->dot_len;
            sets[i]->tol *= f;
            sets[i]->dot_len *= f;
        }
    }
    ~ScaledSets() {
        for (int i = 0; i < 3; ++i) {
            sets[i]->tol = tol[i];
            sets[i]->dot_len = dot[i];
        }
    }
};
}  // namespace TENG_TrapBand_impl

int clip_band(TENG_SpathSet& set, TENG_Context& c, int a, int b, TENG_SpathSet& work1, TENG_SpathSet& work2) {
    using namespace TENG_TrapBand_impl;
    ScaledSets finer(set, work1, work2, 0.1);
    std::vector<int> ma, mb;
    side_objects(c, a, ma, nullptr, 1);
    side_objects(c, b, mb, nullptr, 1);
    int top = 0, topSide = 0;
    if (!topmost_unshared_object(c, ma.data(), static_cast<int>(ma.size()), mb.data(), static_cast<int>(mb.size()),
                                 top, topSide))
        return -1;
    const TENG_Box box = SetBox(set);
    // Outlines farther from the band than this cannot meet it: crossings and
    // contacts are found within the working distance (the tolerance times the
    // larger side tolerance), a hundredth of it.
    const double margin =
        100 * std::max(set.tol, c.tol) * std::max({1.0, set.same_side_tol, set.opposite_side_tol});
    // Each member of a: the band keeps what lies inside its outline (the
    // engine keeps every object already cut to its clip paths).
    for (int m : ma) {
        if (m <= 0 || m >= c.objects.count) continue;
        const TENG_Object& o = c.Obj(m);
        if (o.spath_count > 1000) return -1;
        const TENG_FBox& ob = o.bounds;
        if (!(ob.xmin <= box.xmax && ob.xmax >= box.xmin && ob.ymin <= box.ymax && ob.ymax >= box.ymin)) {
            // The band lies outside the member: nothing of it is shown.
            Truncate(set, 0);
            return 1;
        }
        Fresh(work1, set);
        if (AppendObjectOutlineNear(c, m, box, margin, work1) == 0) {
            // No part of the member comes near the band: nothing of it is shown.
            Truncate(set, 0);
            return 1;
        }
        work1.nclip = work1.nspaths;
        copy_spaths(work1, set, 0, -1);
        Fresh(work2, set);
        if (!simplify_path(work1, work2, 1, 1, 1, 1, nullptr, 1)) return 0;
        CopyContent(set, work2);
    }
    if (topSide == 2) {
        std::vector<int> onlyB, onlyA;
        for (int m : mb)
            if (std::find(ma.begin(), ma.end(), m) == ma.end()) onlyB.push_back(m);
        for (int m : ma)
            if (std::find(mb.begin(), mb.end(), m) == mb.end()) onlyA.push_back(m);
        int highA = -2147483647;
        for (int m : onlyA)
            if (m > 0 && m < c.objects.count) highA = std::max(highA, c.Obj(m).z);
        std::vector<int> between = onlyB;
        between.insert(between.end(), onlyA.begin(), onlyA.end());
        for (int m : between) {
            if (m <= 0 || m >= c.objects.count || c.Obj(m).z <= highA) continue;
            if (c.Obj(m).spath_count > 1000) return -1;
            if (set.nspaths == 0) break;
            Fresh(work1, set);
            copy_spaths(work1, set, 0, -1);
            work1.nclip = work1.nspaths;
            AppendObjectOutlineNear(c, m, box, margin, work1);
            Fresh(work2, set);
            if (!simplify_path(work1, work2, 1, 1, 1, 3, nullptr, 1)) return 0;
            CopyContent(set, work2);
        }
    }
    return 1;
}

void copy_spath_rotated(const TENG_Geometry& src, int spath, int fromStart, int firstPart, TENG_Geometry& dst) {
    const TENG_SpathHead sh = src.Head(spath);
    const int n = sh.nsegs;
    dst.spaths.count = std::max(dst.spaths.count, dst.nspaths);
    TENG_SpathHead& h = dst.AppendSpathRecord();
    h.first_seg = dst.segs.count;
    h.open = sh.open;
    h.mark = sh.mark;
    const int ds = dst.spaths.count - 1;
    if (n > 0) {
        const int start = ((firstPart % n) + n) % n;
        for (int i = 0; i < n; ++i) {
            if (fromStart) {
                copy_segment(dst, src, sh.first_seg + (start + i) % n);
            } else {
                // Backwards from the given part, each part reversed.
                const TENG_Segment& sg = src.Seg(sh.first_seg + ((start - i) % n + n) % n);
                if (sg.part > 0) {
                    TENG_LinePart l;
                    copy_line_part(l, src.Line(sg.part), 1);
                    dst.AppendLine(l, ds, dst.Head(ds).nsegs);
                } else {
                    TENG_CubicPart cp;
                    copy_cubic_part(cp, src.Cubic(-sg.part), 1);
                    dst.AppendCubic(cp, ds, dst.Head(ds).nsegs);
                }
                ++dst.Head(ds).nsegs;
            }
        }
    }
    ++dst.nspaths;
}

void make_ranges(int* buf, int count1, int length1, int count2, int length2) {
    int k = 0, next = 0;
    for (int i = 0; i < count1; ++i, next += length1) {
        buf[k++] = next;
        buf[k++] = next + length1 - 1;
    }
    for (int i = 0; i < count2; ++i, next += length2) {
        buf[k++] = next;
        buf[k++] = next + length2 - 1;
    }
    buf[k] = -1;
}

void spaths_area_length(const TENG_Geometry& set, int first, int last, double& area, double& perimeter) {
    spaths_area(set, first, last, 0, area, perimeter);
}

namespace TENG_TrapBand_impl {
// The shaped band from the plain band (spaths 0..n0-1 of plain) and the
// pieces behind it: P to keep to, then Q to cut out. Into out.
bool BuildShaped(TENG_SpathSet& plain, int n0, int P, int Q, TENG_SpathSet& out, BandSets& w) {
    TENG_SpathSet& pieces = w.Build(1);
    TENG_SpathSet& step = w.Build(2);
    TENG_SpathSet& result = w.Build(3);
    Fresh(out, out);
    plain.nclip = n0;
    if (P == 0 && Q == 0) {
        copy_spaths(out, plain, 0, n0);
        return true;
    }
    if (P == 0) {
        if (Q < 11) {
            std::vector<int> ranges(static_cast<std::size_t>(2 * (1 + Q) + 1));
            make_ranges(ranges.data(), 1, n0, Q, 1);
            return simplify_path(plain, out, 1, 1, 1, 3, ranges.data(), 1) != 0;
        }
        if (!simplify_incr2(plain, w.Core(2), w.Core(3), w.Core(4), 2, 0, 0, nullptr)) return false;
        plain.nclip = n0;
        return simplify_path(plain, out, 1, 1, 1, 3, nullptr, 1) != 0;
    }
    // The pieces to cut out, apart (united when many).
    Fresh(pieces, plain);
    int nq = 0;
    if (Q > 0) {
        copy_spaths(pieces, plain, n0 + P, Q);
        nq = Q;
        if (Q >= 11) {
            pieces.nclip = 0;
            if (!simplify_incr2(pieces, w.Core(2), w.Core(3), w.Core(4), 2, 0, 0, nullptr)) return false;
            nq = pieces.nspaths;
        }
    }
    // The band cut down to each P piece in turn.
    Fresh(result, plain);
    if (P == 1 && Q == 0) {
        Truncate(plain, n0 + 1);
        plain.nclip = n0;
        if (!simplify_path(plain, result, 1, 1, 1, 1, nullptr, 1)) return false;
    } else {
        copy_spaths(result, plain, 0, n0);
        for (int k = 0; k < P; ++k) {
            Fresh(step, plain);
            copy_spaths(step, result, 0, -1);
            step.nclip = step.nspaths;
            copy_spaths(step, plain, n0 + k, 1);
            Fresh(result, plain);
            if (!simplify_path(step, result, 1, 1, 1, 1, nullptr, 1)) return false;
            if (result.nspaths == 0) break;
        }
    }
    if (nq == 0 || result.nspaths == 0) {
        copy_spaths(out, result, 0, -1);
        return true;
    }
    pieces.nclip = nq;
    copy_spaths(pieces, result, 0, -1);
    return simplify_path(pieces, out, 1, 1, 3, 1, nullptr, 1) != 0;
}
}  // namespace TENG_TrapBand_impl

bool build_trap_band(TENG_Context& c, const TENG_BandRequest& request, TENG_SpathSet& out, TENG_SpathSet& work) {
    using namespace TENG_TrapBand_impl;
    const int spath = request.run.spath, firstArc = request.run.first_arc, endArc = request.run.end_arc;
    const int side = request.side;
    const double w1 = request.width_x, w2 = request.width_y;
    const TENG_TrapParams& params = request.params;
    // Sets without tolerances of their own work at the context's.
    for (TENG_SpathSet* s : {&out, &work}) {
        if (!(s->tol > 0)) s->tol = c.tol;
        if (!(s->dot_len > 0)) s->dot_len = c.CoordTol();
    }
    BandSets& w = work_record<BandSets>(c);
    for (int k = 0; k < 4; ++k) Fresh(w.Build(k), out);
    if (spath < 0 || spath >= c.nspaths || firstArc < 0 || endArc < 0 || firstArc >= c.arcs.Count() ||
        endArc >= c.arcs.Count())
        return false;
    TENG_RunOutline outline;
    TENG_ShapingInfo info;
    info.shaping = params.trapShaping != 0 ? 1 : 0;
    info.outline = &outline;
    double a0 = 0;
    if (!trap_band_core(c, request, info, out, a0, work, 0)) return false;
    if (!info.shaping || side == -1) return true;

    TENG_SpathSet& plain = w.Build(0);
    CopyContent(plain, out);
    const int n0 = plain.nspaths;
    plain.nclip = n0;
    const double wide = std::max(w1, w2);
    const double factors[3] = {3.0, 2.5, 3.0};
    int remembered = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double f = factors[attempt];
        Fresh(out, out);
        info.attempt = 1;
        info.limit = 1.5 / f;
        info.width = -1.0;
        info.ratio = -1.0;
        double area = 0;
        bool shapedWithinMemory = false;
        const TENG_BandRequest wider{request.run, side, w1 * f, w2 * f, params};
        const bool ok = trap_band_core(c, wider, info, out, area, work, 0);
        const double extent = std::max(info.width, info.height);
        if (!ok) {
            if (attempt == 1 && info.width > -0.1 && extent < 0.05 * wide) return false;
        } else {
            int P = 0, Q = 0, q = 0;
            TENG_Point p1 = info.start, p2 = info.end;
            if (info.closed) {
                const TENG_Arc& fa = c.arcs[firstArc];
                p1 = p2 = {fa.x, fa.y};
            } else if (side == 1) {
                std::swap(p1, p2);
            }
            Truncate(plain, n0);
            plain.nclip = n0;
            const int shaped =
                shape_band_by_bisectors(c, p1, p2, out, plain, {P, Q, q}, {w.Build(1), w.Build(2), w.Build(3)});
            bool build = false;
            if (!shaped) {
                if (attempt == 1 && remembered < 0) {
                    if (info.width > -0.1 && extent < 0.05 * wide) return false;
                    if (info.ratio >= 0 && info.ratio < c.tol && extent < wide) return false;
                }
            } else if (q < 1) {
                build = true;
            } else if (remembered < 0) {
                remembered = q;
            } else if (q <= remembered) {
                build = true;
                shapedWithinMemory = true;
            }
            if (build && BuildShaped(plain, n0, P, Q, out, w) && out.nspaths > 0) {
                double a = 0, per = 0;
                spaths_area_length(out, 0, -1, a, per);
                if (std::fabs(a) <= 2 * std::fabs(a0)) return true;
            }
        }
        Truncate(plain, n0);
        plain.nclip = n0;
        if (attempt == 1 && !(remembered >= 0 && !shapedWithinMemory)) break;
    }
    // The plain band.
    Fresh(out, out);
    copy_spaths(out, plain, 0, n0);
    return true;
}
