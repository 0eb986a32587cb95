/*
 * Turns a run of border arcs or the outline of an image object into a finished trap: a colour
 * record, a trap record and an outline path. trap_border_run takes its colour from an explicit
 * record or from decide_trap, completes the inks, writes the record, prunes the colour and only
 * then builds the band. trap_object_outline rounds the widths to whole image pixels, takes the
 * image's own tints and grows or shrinks its visible boundary with bands. The caller's spath sets
 * serve as work space, with the final shape in w2, and the results count only when the functions
 * return true.
 */
#include "TENG/TENG_TrapShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CPDF/CPDF_Path.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapBand.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/TENG_TrapInks.h"
#include "TENG/iTENG_ProcessorCoreBase.h"

namespace TENG_TrapShape_impl {

// The decision's colour copied into the colour record.
void TakeDecisionColour(const TENG_TrapDecision& d, int n, TENG_TrapColor& col) {
    // Copies class, tints and used flags only; the supplying images are filled in later by
    // image_ink_sources. Inks past the end of the decision's arrays become unused with tint 0.
    col.border_class = d.border_class;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        col.tints[k] = k < d.tints.size() ? d.tints[k] : 0.0f;
        col.used[k] = k < d.used.size() ? d.used[k] : 0;
    }
}

void OutlineFromSet(const TENG_SpathSet& set, CPDF_Path& outline) {
    outline.Clear();
    for (int s = 0; s < set.nspaths; ++s) spath_to_path(set, s, outline);
    outline.SetFillRule(1);
}

// A scratch spath set of the band construction, with the settings of the
// set the caller gave.
struct ShapeScratchSets : TENG_WorkRecord {
    // Two sets, because build_trap_band needs a result set and a work set at the same time.
    TENG_SpathSet sets[2] = {
        TENG_SpathSet(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100}),
        TENG_SpathSet(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100})};
};
// The set lives in the context and is reused, so another call with the same index empties what an
// earlier call returned. Tolerances and extents follow the caller's set, into which the bands are
// copied later.
TENG_SpathSet& ScratchSet(TENG_Context& c, int which, const TENG_SpathSet& like) {
    TENG_SpathSet& s = work_record<ShapeScratchSets>(c).sets[which];
    s.Reset();
    s.tol = like.tol;
    s.dot_len = like.dot_len;
    s.same_side_tol = like.same_side_tol;
    s.opposite_side_tol = like.opposite_side_tol;
    for (int i = 0; i < 4; ++i) s.extent[i] = like.extent[i];
    return s;
}

// The band settings of an object trap: the record's shape settings where
// they are set, the defaults elsewhere.
TENG_TrapParams ObjectTrapParams(const TPDF_TrapRecord& r) {
    // Settings outside their range keep the default: a miter limit of 0.5 leaves 5.0, and a line
    // join of 7 leaves 2.
    TENG_TrapParams p;
    p.horizontalTrapWidth = -1.0;
    if (r.trapShaping == 0 || r.trapShaping == 1) p.trapShaping = r.trapShaping;
    if (r.lineJoin >= 0 && r.lineJoin <= 2) p.lineJoin = r.lineJoin;
    if (r.miterLimit >= 1.0) p.miterLimit = r.miterLimit;
    if (r.miteredCorner == 0 || r.miteredCorner == 1) p.miteredCorner = r.miteredCorner != 0;
    if (r.clippedChoke == 0 || r.clippedChoke == 1) p.clippedChoke = r.clippedChoke != 0;
    return p;
}

}  // namespace TENG_TrapShape_impl

using namespace TENG_TrapShape_impl;

// Builds all n entries anew and replaces the record's list at the end. A class not named in the
// switch leaves the entries at their initial state, unless a stacked row or fillAll changes them.
void set_trap_record_inks(const TENG_TrapColor& col, int n, bool fillAll, TPDF_TrapRecord& r) {
    if (n < 0) n = 0;
    std::vector<TPDF_TrapInk> inks(static_cast<std::size_t>(n));
    // Guards against colour arrays shorter than n; entries from have upward get no tint from the
    // colour.
    const int have = std::min<int>(n, static_cast<int>(std::min(col.tints.size(), col.used.size())));
    const int cls = col.border_class;
    for (int i = 0; i < have; ++i) {
        const auto k = static_cast<std::size_t>(i);
        TPDF_TrapInk& e = inks[k];
        switch (cls) {
            case TENG_BC_Colour:
            case TENG_BC_OverImage:
            case TENG_BC_ImageSpread:
            case TENG_BC_ImageChoke:
                e.tint = col.tints[k];
                e.flags = col.used[k] ? TPDF_TrapInk::kInUse : 0;
                e.role = 0;
                // Role 1 marks an ink that an image supplies, so image_ink_sources must have run
                // before this for a trap over an image.
                if (cls == TENG_BC_OverImage && col.used[k] && k < col.image.size() && col.image[k] != 0) e.role = 1;
                if ((cls == TENG_BC_ImageSpread || cls == TENG_BC_ImageChoke) && e.InUse()) e.role = 2;
                break;
            case TENG_BC_NoInk:
                // A trap without ink still lists every ink, in use at 0, and the stacked rows
                // below can then raise single inks.
                e.tint = 0.0;
                e.flags = TPDF_TrapInk::kInUse;
                e.role = 0;
                break;
            default:
                break;
        }
    }
    // Inks that images stacked on the trap paint.
    const int rows = std::min(col.extra_count, 20);
    for (int x = 0; x < rows; ++x) {
        // Rows lie one after another with col.n tints each, so the stride is col.n even when fewer
        // inks are read.
        const std::size_t base = static_cast<std::size_t>(x) * static_cast<std::size_t>(col.n);
        if (base + static_cast<std::size_t>(have) > col.extra_tints.size()) break;
        for (int i = 0; i < have; ++i) {
            float t = col.extra_tints[base + static_cast<std::size_t>(i)];
            if (t <= -0.5f) continue;
            // Undoes the mark set by stacked_trap_inks: 2.6 becomes 0.6, while a flat 0.6 stays as
            // it is.
            if (t >= 1.5f) t -= 2.0f;
            TPDF_TrapInk& e = inks[static_cast<std::size_t>(i)];
            // An ink already in use keeps the heavier tint: 0.4 with a stacked 0.7 gives 0.7, with
            // a stacked 0.2 it stays 0.4.
            e.tint = e.InUse() ? std::max(e.tint, static_cast<double>(t)) : static_cast<double>(t);
            e.flags |= TPDF_TrapInk::kInUse;
            e.role = 2;
        }
    }
    // Runs last, so that only inks claimed by neither the trap nor a stacked row become 0.
    if (fillAll && (cls == TENG_BC_Colour || cls == TENG_BC_OverImage)) {
        for (TPDF_TrapInk& e : inks) {
            if (e.InUse()) continue;
            e.tint = 0.0;
            e.flags |= TPDF_TrapInk::kInUse;
        }
    }
    r.inks = std::move(inks);
}

// Writes the fields that trap_record_to_params reads back, so the record can later drive
// trap_border_run in place of a decision. It must see the colour before prune_trap_inks takes inks
// out.
void fill_new_trap_record(TENG_Context& c, int a, int b, const TENG_TrapParams& p, const TENG_TrapColor& col,
                          const TENG_TrapWidths& widths, double direction, TPDF_TrapRecord& out) {
    const double w1 = widths.x, w2 = widths.y;
    make_boundary_id(c, a, b, out.boundary);
    out.kind = 0;
    out.widthX = w1;
    out.widthY = w2;
    out.trapShaping = p.trapShaping;
    out.lineJoin = p.lineJoin;
    out.miterLimit = p.miterLimit;
    out.miteredCorner = p.miteredCorner ? 1 : 0;
    out.clippedChoke = p.clippedChoke ? 1 : 0;
    out.direction = side_of_value(direction);
    out.auxiliary = 0;
    set_trap_record_inks(col, c.ink_count, true, out);
}

// False means there is no trap for this run, and the results may then be partly filled. The band
// ends up in w2 on every path; w1 and w3 hold intermediate shapes.
bool trap_border_run(TENG_Context& c, const TENG_ArcRun& run, const TENG_TrapSource& source, TENG_SpathSet& w1,
                     TENG_SpathSet& w2, TENG_SpathSet& w3, const TENG_TrapResult& result) {
    const int spath = run.spath, firstArc = run.first_arc, endArc = run.end_arc;
    const TENG_TrapParams* p = source.params;
    const TPDF_TrapRecord* record = source.record;
    TENG_TrapParams& recordParams = source.record_params;
    CPDF_Path& outline = result.outline;
    TENG_TrapColor& col = result.colour;
    TPDF_TrapRecord& out = result.record;
    const int n = c.ink_count;
    if (col.n != n || static_cast<int>(col.tints.size()) != n) trap_color_init(col, n);
    trap_color_reset(col);
    col.extra_count = 0;
    col.flag = 0;
    if (spath < 0 || spath >= c.spaths.count || firstArc < 0 || firstArc >= c.arcs.Count()) return false;
    // The sides come from the first arc alone, so the whole run must separate the same two
    // objects. Side a is on the right and b on the left.
    const int a = arc_side_object(c, c.arcs[firstArc], 'r');
    const int b = arc_side_object(c, c.arcs[firstArc], 'l');
    TENG_TrapDecision decision;
    std::vector<int> kinds, kindFlags;
    const TENG_TrapParams* params = p;
    double width1 = 0, width2 = 0, direction = 0;
    if (record) {
        // The record may name the two sides in the opposite order to this run. Its direction is
        // relative to its own order, so a direction of 1 becomes -1 when the lists match
        // crosswise. With no match the record belongs to another border.
        std::vector<int> la, lb, r1, r2;
        border_id_lists(c, a, b, la, lb);
        record->boundary.ToObjects(&r1, &r2);
        double sign = 0;
        if (same_id_set(la, r1.data(), static_cast<int>(r1.size())) &&
            same_id_set(lb, r2.data(), static_cast<int>(r2.size())))
            sign = 1.0;
        else if (same_id_set(la, r2.data(), static_cast<int>(r2.size())) &&
                 same_id_set(lb, r1.data(), static_cast<int>(r1.size())))
            sign = -1.0;
        else
            return false;
        // The parameters are the caller's and may hold values from an earlier record, so they
        // start from the defaults.
        recordParams = TENG_TrapParams();
        int notAllUsed = 0, secondFlag = 0;
        trap_record_to_params(*record, n, recordParams, decision, col, kinds, notAllUsed, secondFlag);
        if (col.border_class == TENG_BC_Untrappable || col.border_class == TENG_BC_None) return false;
        width1 = decision.width_h;
        width2 = decision.width_v;
        direction = decision.direction * sign;
        // Update 0 keeps the record's tints; only the rows of the stacked objects are added.
        if (secondFlag) stacked_trap_inks(c, a, b, kinds, col, 0);
        // Needs the final tints and used flags, and has to come before the record's inks are
        // written, which use the images for role 1.
        if (col.border_class == TENG_BC_OverImage)
            image_ink_sources(c, a, b, col.tints.data(), col.used.data(), {col.image, col.image_inks}, nullptr,
                              kinds.data());
        out = *record;
        // The record gets the full colour first. The pruning after it changes only col, so inks
        // dropped for this run stay in the record.
        set_trap_record_inks(col, n, true, out);
        if (!prune_trap_inks(c, direction, a, b, col)) return false;
        if (col.border_class == TENG_BC_OverImage && col.image_inks == 0) col.border_class = TENG_BC_Colour;
        params = &recordParams;
    } else {
        if (!p) return false;
        if (!decide_trap(c, c.CSpath(spath).owner, a, b, *p, decision, 0)) return false;
        TakeDecisionColour(decision, n, col);
        width1 = decision.width_h;
        width2 = decision.width_v;
        direction = decision.direction;
        col.flag = 1;
        // A split decision has no kinds of its own, so they are derived from the stacked objects.
        // Update 1 lets the strongest side tint replace the decided one.
        if (decision.split) {
            group_stack_ink_kinds(c, a, b, kinds, kindFlags);
            stacked_trap_inks(c, a, b, kinds, col, 1);
        }
        if (col.border_class == TENG_BC_OverImage)
            image_ink_sources(c, a, b, col.tints.data(), col.used.data(), {col.image, col.image_inks}, nullptr,
                              nullptr);
        fill_new_trap_record(c, a, b, *p, col, {width1, width2}, direction, out);
        if (!prune_trap_inks(c, direction, a, b, col)) return false;
        if (col.border_class == TENG_BC_OverImage && col.image_inks == 0) col.border_class = TENG_BC_Colour;
    }
    // The band: on the receiving side, or half on each side for a centred trap.
    if (std::fabs(direction) > 0.1) {
        // The side matches prune_trap_inks: a positive direction means side a. The result goes
        // straight to w2, with w1 as work space.
        if (!build_trap_band(c, {{spath, firstArc, endArc}, direction > 0 ? 1 : 0, width1, width2, *params}, w2, w1))
            return false;
    } else {
        // Each half gets half the width, so 0.5 becomes 0.25 on either side. Here w2 is only work
        // space, which is why the halves go to w1 and w3 and w2 is emptied before the union is
        // written to it.
        if (!build_trap_band(c, {{spath, firstArc, endArc}, 1, width1 / 2, width2 / 2, *params}, w1, w2)) return false;
        if (!build_trap_band(c, {{spath, firstArc, endArc}, 0, width1 / 2, width2 / 2, *params}, w3, w2)) return false;
        copy_spaths(w1, w3, 0, -1);
        w1.nclip = 0;
        w2.Reset();
        if (!simplify_path(w1, w2, 0, 1, 1, 1, nullptr, 1) || w2.nspaths == 0) return false;
        double area = 0, perimeter = 0;
        spaths_area_length(w2, 0, -1, area, perimeter);
        // A strip of length 100 and width 0.25 has area 25 and perimeter 200.5, so the limit is
        // about 100. A union that filled the inside of a closed border instead of its rim would go
        // far beyond that and is rejected.
        if (std::fabs(area) > perimeter * std::max(width1, width2) * 2) return false;
    }
    OutlineFromSet(w2, outline);
    return true;
}

// Takes the widths wanted along the page axes and returns the margins in pixels, with w1 and w2
// changed to the widths those pixels really cover.
bool image_trap_margins(const double m[6], int pw, int ph, double& w1, double& w2, int& mx, int& my) {
    mx = my = 0;
    if (w1 < 1e-10 && w2 < 1e-10) return false;
    if (pw <= 0 || ph <= 0) return false;
    // The test above has ruled out two zero widths, so the sum can be divided by. Equal widths
    // need no matching of image axes to page axes.
    const bool equal = std::fabs((w1 - w2) / (w1 + w2)) < 0.00001;
    // The image's pixel axes on the page.
    const double vx[2] = {m[0], m[1]}, vy[2] = {m[2], m[3]};
    // H and E are the lengths of the whole image sides on the page, so H / pw is the size of one
    // pixel along x.
    const double H = std::hypot(vx[0], vx[1]), E = std::hypot(vy[0], vy[1]);
    if (H < 0.00001 || E < 0.00001) return false;
    double wx = w1, wy = w2;
    bool swapped = false;
    if (std::fabs(vx[0] * vy[0] + vx[1] * vy[1]) / (H * E) >= 0.00001) {
        wx = wy = (w1 + w2) / 2;  // skewed axes
    } else if (equal) {
    } else if (std::fabs(vx[0]) / H < 0.2) {
        std::swap(wx, wy);  // the image's x axis runs up or down the page
        swapped = true;
    } else if (std::fabs(vx[1]) / H >= 0.2) {
        wx = wy = (w1 + w2) / 2;  // turned by an oblique angle
    }
    // Whole pixels, at least one; a margin that would make the trap wider
    // than the widest trap loses a pixel.
    const double fx = pw * wx / H + 0.5, fy = ph * wy / E + 0.5;
    mx = fx < 1.0 ? 1 : static_cast<int>(std::min(fx, 32767.0));
    my = fy < 1.0 ? 1 : static_cast<int>(std::min(fy, 32767.0));
    double ex = H * mx / pw, ey = E * my / ph;
    // Rounding up can pass the maximum, and one pixel less brings it back. If a single pixel is
    // already wider than the maximum, the margin ends at 0.
    if (ex > TPDF_MaxTrapWidth) {
        --mx;
        ex = H * mx / pw;
    }
    if (ey > TPDF_MaxTrapWidth) {
        --my;
        ey = E * my / ph;
    }
    // The margins belong to the image axes but the widths to the page axes, so a swap made above
    // is reversed here.
    w1 = swapped ? ey : ex;
    w2 = swapped ? ex : ey;
    return true;
}

// Needs an object placed from an image record with a known pixel size and tints. Otherwise it
// returns false, with the class and some fields of the results already set.
bool trap_object_outline(TENG_Context& c, const TPDF_TrapRecord& record, int object, double direction,
                         TENG_SpathSet& w1, TENG_SpathSet& w2, const TENG_TrapResult& result) {
    CPDF_Path& outline = result.outline;
    TENG_TrapColor& col = result.colour;
    TPDF_TrapRecord& out = result.record;
    const int n = c.ink_count;
    if (col.n != n || static_cast<int>(col.tints.size()) != n) trap_color_init(col, n);
    trap_color_reset(col);
    col.extra_count = 0;
    col.flag = 0;
    out = record;
    col.image_object = object;
    col.border_class = direction > 0 ? TENG_BC_ImageSpread : TENG_BC_ImageChoke;
    const double rw1 = record.widthX, rw2 = record.widthY;
    // Follows object, placement and image record in turn, and each index is checked before it is
    // used.
    if (object <= 0 || object >= c.objects.count) return false;
    const int placement = c.Obj(object).image;
    if (placement < 0 || placement >= static_cast<int>(c.image_placements.size())) return false;
    const TENG_ImagePlacement& pl = c.image_placements[static_cast<std::size_t>(placement)];
    if (pl.record < 0 || pl.record >= static_cast<int>(c.image_records.size())) return false;
    const TENG_ImageRecord& ir = c.image_records[static_cast<std::size_t>(pl.record)];
    if (ir.handle.IsEmpty()) return false;
    int pw = 0, ph = 0;
    if (!ir.handle->GetPixelSize(pw, ph)) return false;
    double ew1 = rw1, ew2 = rw2;
    int mx = 0, my = 0;
    if (!image_trap_margins(ir.matrix, pw, ph, ew1, ew2, mx, my)) return false;
    // From here on the widths are those of whole pixels, so the bands, the record and the pixel
    // margins agree.
    out.widthX = ew1;
    out.widthY = ew2;
    col.margin_x = static_cast<std::int16_t>(mx);
    col.margin_y = static_cast<std::int16_t>(my);
    // The trap colour: the record's inks, at the image's own tints.
    const int ti = c.Obj(object).tint_index;
    if (ti < 0) return false;
    const float* imageTints = c.Tints(ti);
    TENG_ColourEntries reported;
    ir.handle->GetInks(reported);
    col.image_inks = 0;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        col.image[k] = 0;
        // The record only chooses the inks and its tints are not used. Inks beyond the record's
        // list count as not wanted.
        const bool wanted = k < record.inks.size() && record.inks[k].InUse();
        if (!wanted) {
            col.used[k] = 0;
            col.tints[k] = 0;
            continue;
        }
        if (imageTints[i] > -0.5f) {
            col.tints[k] = imageTints[i];
            col.used[k] = 1;
            // An ink can have a tint from the image without being reported by the handle; it is
            // then trapped as plain colour and not counted in image_inks.
            if (k < reported.size() && reported[k].InUse()) {
                col.image[k] = object;
                ++col.image_inks;
            }
        } else {
            col.used[k] = 0;
            col.tints[k] = 0;
            // Set when the record asks for an ink that the image does not paint.
            col.flag = 1;
        }
    }
    set_trap_record_inks(col, n, false, out);
    // The outline: the visible boundary grown or shrunk by bands along the
    // object's outline.
    CPDF_Path boundary;
    if (!TENG_VisBoundOfObjects(c, {c.Obj(object).id}, &boundary) || boundary.IsEmpty()) return false;
    boundary.SetFillRule(1);
    w1.Reset();
    {
        // The conversion gets a copy of its own, because the boundary itself is needed again as
        // the outline if no band can be combined.
        CPDF_Path copy = boundary;
        copy.MakeUnique();
        int rule = 0;
        if (!path_to_spaths(copy, GRPH_Matrix(), 1.0, w1.tol, w1, rule) || w1.nspaths == 0) return false;
    }
    // The boundary comes first in w1 and the bands are appended after it. This count tells them
    // apart when shrinking.
    const int boundarySpaths = w1.nspaths;
    const TENG_TrapParams params = ObjectTrapParams(out);
    TENG_SpathSet& band = ScratchSet(c, 0, w1);
    TENG_SpathSet& work = ScratchSet(c, 1, w1);
    const TENG_Object& o = c.Obj(object);
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) {
        if (c.CSpath(s).open) continue;
        const int a0 = first_arc(c, s, 1);
        if (a0 < 0) continue;
        // The ring's arcs, and where a run of trappable arcs starts.
        std::vector<int> ring;
        // The guard ends the walk even if the links never lead back to the first arc.
        for (int x = a0, guard = c.CSpath(s).arc_count + 2; guard-- > 0;) {
            ring.push_back(x);
            x = next_arc_skip(c, s, x, 1);
            if (x < 0 || x == a0) break;
        }
        const std::size_t m = ring.size();
        // Looks for a trappable arc right after one that is not. Starting there keeps a run that
        // passes the end of the list in one piece.
        std::size_t startAt = m;
        for (std::size_t i = 0; i < m; ++i) {
            const bool here = !arc_no_trap(c.arcs[ring[i]]);
            const bool before = !arc_no_trap(c.arcs[ring[(i + m - 1) % m]]);
            if (here && !before) {
                startAt = i;
                break;
            }
        }
        std::vector<std::pair<int, int>> runs;
        if (startAt == m) {
            // Either every arc can be trapped (one closed run) or none.
            if (m > 0 && !arc_no_trap(c.arcs[ring[0]])) runs.emplace_back(ring[0], ring[0]);
        } else {
            // The end arc is not part of its run. With five arcs marked no, yes, yes, no, yes,
            // startAt is 1 and the runs are arc 1 up to arc 3 and arc 4 up to arc 0. A closed run
            // instead has the same arc as start and end.
            for (std::size_t i = 0; i < m;) {
                const std::size_t at = (startAt + i) % m;
                if (arc_no_trap(c.arcs[ring[at]])) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < m && !arc_no_trap(c.arcs[ring[(startAt + j) % m]])) ++j;
                runs.emplace_back(ring[at], ring[(startAt + j) % m]);
                i = j;
            }
        }
        for (const auto& run : runs) {
            band.Reset();
            work.Reset();
            // A run whose band fails is left out and the others still count. Both scratch sets
            // must be emptied for each run, or the earlier band would be added again.
            if (!build_trap_band(c, {{s, run.first, run.second}, -1, out.widthX, out.widthY, params}, band, work))
                continue;
            copy_spaths(w1, band, 0, -1);
        }
    }
    w2.Reset();
    bool combined = false;
    if (w1.nspaths > boundarySpaths) {
        // Growing joins the boundary and the bands as equals. Shrinking sets nclip to the number
        // of boundary spaths, so that the bands act against the boundary.
        if (direction > 0) {
            w1.nclip = 0;
            combined = simplify_path(w1, w2, 1, 1, 1, 1, nullptr, 1) != 0;
        } else {
            w1.nclip = boundarySpaths;
            combined = simplify_path(w1, w2, 1, 1, 1, 3, nullptr, 1) != 0;
        }
        // The set belongs to the caller and must not keep the clip count.
        w1.nclip = 0;
    }
    // Without any band, or when combining fails, the plain visible boundary is the outline and the
    // call still succeeds.
    if (!combined) {
        outline = boundary;
        return true;
    }
    OutlineFromSet(w2, outline);
    return true;
}
