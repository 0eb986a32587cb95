/*
 * Draws spath sets and trap shapes into a one-page PDF and prints objects, spaths and arcs as
 * text. plot_spaths works out the page from the bounds of all it may draw, then writes one stroked
 * path element per layer, later layers lying over earlier ones. Markers are built as open spaths
 * in a scratch set, so they pass through the same spath-to-path conversion as the geometry. The
 * debug spaths stand apart from the plot: they are appended to a context's own spath table, and a
 * work record kept with the context holds the index where they begin.
 */
#include "TENG/TENG_Geograph.h"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_PathOperator.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_Context.h"

namespace {
constexpr double kGeographPi = 3.14159265358979323846;
// The trap shapes a plot draws, and their colours (cyan, magenta, yellow, black).
constexpr std::size_t kMaxTrapShapes = 3;
constexpr double kTrapShapeColours[kMaxTrapShapes][4] = {{1, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}};

// The owner's address is kept beside the index so that a record left from another context can be
// told apart; first is -1 until debug spaths have been appended.
struct DebugStarts : TENG_WorkRecord {
    const TENG_Context* context = nullptr;
    int first = -1;
};
DebugStarts& Starts(TENG_Context& c) { return work_record<DebugStarts>(c); }

void AddLine(TENG_SpathSet& set, TENG_Point a, TENG_Point b) {
    TENG_Spath& sp = set.NewSpath();
    const int s = set.nspaths - 1;
    make_line_part(append_line_segment(set.segs, set.lines, s, sp.nsegs), a, b);
    ++set.Spath(s).nsegs;
    set.Spath(s).open = 1;
}

// The path of spaths [first, last] of a geometry: lines and cubics, each spath a subpath.
void AppendSpathsToPath(const TENG_Geometry& g, int first, int last, CPDF_Path& path) {
    // The clamping makes odd ranges harmless: an empty set gives last = -1 and adds nothing, and
    // so does a negative index passed as both first and last.
    for (int s = std::max(0, first); s <= last && s < g.nspaths; ++s) {
        const TENG_SpathHead& h = g.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            const TENG_Segment& sg = g.Seg(h.first_seg + k);
            // The sign of part selects the table: a positive value indexes the lines, any other is
            // negated to index the cubics.
            if (sg.part > 0) {
                const TENG_LinePart& l = g.Line(sg.part);
                if (k == 0) path.AddOperator(GRPH_OpMoveTo, GRPH_Point(l.x0, l.y0));
                path.AddOperator(GRPH_OpLineTo, GRPH_Point(l.x1, l.y1));
            } else {
                const TENG_CubicPart& c = g.Cubic(-sg.part);
                if (k == 0) path.AddOperator(GRPH_OpMoveTo, GRPH_Point(c.x0, c.y0));
                path.AddOperator(GRPH_OpCurveTo, GRPH_Point(c.x1, c.y1), GRPH_Point(c.x2, c.y2),
                                 GRPH_Point(c.x3, c.y3));
            }
        }
        // The move is made at the first segment only, so the segments of a spath must join end to
        // end. Open spaths get no closing operator, which is why the square and arrow markers draw
        // their last side themselves.
        if (h.nsegs > 0 && !h.open) path.AddOperator(GRPH_OpClosePath);
    }
}

void WriteLayer(CPDE_ElementWriter& w, const CPDF_Path& path, const GRPH_Matrix& ctm, double c, double m, double y,
                double k) {
    CPDF_GraphicsState gs;
    // The path keeps the set's own coordinates and the matrix goes into the graphics state, so
    // whatever is drawn, markers included, is scaled with the geometry.
    gs.SetCTM(ctm);
    gs.SetStrokeColorSpace(CPDF_ColorSpace::DeviceCMYK());
    const double v[4] = {c, m, y, k};
    gs.SetStrokeColor(CPDF_Color(v, 4));
    // In PDF a width of 0 means the thinnest line the device can draw, so strokes stay hairlines
    // however large the scale is.
    gs.SetLineWidth(0);
    CPDE_Element e = CPDE_Element::MakePath(CPDF_Op_S, -1, path, gs, CPDF_MarksList(), CPDF_ResourcesDict());
    w.Write(e);
}

// Only the direction of the result is meaningful: a line gives its whole chord, a cubic a unit
// vector. Callers divide by the length where they need one. The zero vector stands for an index
// out of range, a line without length or a cubic without a usable tangent.
TENG_Point SegmentTangent(const TENG_Geometry& g, int spath, int seg, double l) {
    if (spath < 0 || spath >= g.nspaths) return {0, 0};
    const TENG_SpathHead& h = g.Head(spath);
    if (seg < 0 || seg >= h.nsegs) return {0, 0};
    const TENG_Segment& sg = g.Seg(h.first_seg + seg);
    if (sg.part > 0) {
        const TENG_LinePart& p = g.Line(sg.part);
        return {p.x1 - p.x0, p.y1 - p.y0};
    }
    TENG_Point t{0, 0};
    if (!cubic_unit_tangent(g.Cubic(-sg.part), std::clamp(l, 0.0, 1.0), 1e-12, t)) return {0, 0};
    return t;
}
}  // namespace

TENG_PlotSettings::TENG_PlotSettings(int a, int d, int ac, int pc, int sp, int n) { SetSwitches(a, d, ac, pc, sp, n); }

void TENG_PlotSettings::SetSwitches(int a, int d, int ac, int pc, int sp, int n) {
    all_spaths = a;
    directions = d;
    all_crossings = ac;
    plain_crossings = pc;
    spare = sp;
    nodes = n;
}

void add_cross_marker(TENG_SpathSet& set, TENG_Point p, double s) {
    AddLine(set, {p.x - s / 2, p.y}, {p.x + s / 2, p.y});
    AddLine(set, {p.x, p.y - s / 2}, {p.x, p.y + s / 2});
}

void add_square_marker(TENG_SpathSet& set, TENG_Point p, double s) {
    const double h = s / 2;
    // The first corner is repeated as the fifth point, so four line parts close the outline
    // although the spath is marked open.
    const TENG_Point q[5] = {{p.x - h, p.y - h}, {p.x + h, p.y - h}, {p.x + h, p.y + h}, {p.x - h, p.y + h}, {p.x - h, p.y - h}};
    TENG_Spath& sp = set.NewSpath();
    (void)sp;
    const int s0 = set.nspaths - 1;
    for (int k = 0; k < 4; ++k) make_line_part(append_line_segment(set.segs, set.lines, s0, k), q[k], q[k + 1]);
    set.Spath(s0).nsegs = 4;
    set.Spath(s0).open = 1;
}

void add_arrow_marker(TENG_SpathSet& set, TENG_Point p, TENG_Point d, double s) {
    const double len = std::hypot(d.x, d.y);
    // Written as a negated test so that a length that is not a number also ends up as a cross.
    if (!(len > 0)) {
        add_cross_marker(set, p, s);
        return;
    }
    // The tip lies at p and the two sides run back from it, 10 degrees either side of the reversed
    // direction. With d = (1, 0) and s = 3 the angles are 170 and 190 degrees, which puts the back
    // corners near (p.x - 2.95, p.y + 0.52) and (p.x - 2.95, p.y - 0.52).
    const double a = std::atan2(d.y, d.x) + kGeographPi, half = 10.0 * kGeographPi / 180.0;
    const TENG_Point l{p.x + s * std::cos(a - half), p.y + s * std::sin(a - half)};
    const TENG_Point r{p.x + s * std::cos(a + half), p.y + s * std::sin(a + half)};
    TENG_Spath& sp = set.NewSpath();
    (void)sp;
    const int s0 = set.nspaths - 1;
    make_line_part(append_line_segment(set.segs, set.lines, s0, 0), p, l);
    make_line_part(append_line_segment(set.segs, set.lines, s0, 1), l, r);
    make_line_part(append_line_segment(set.segs, set.lines, s0, 2), r, p);
    set.Spath(s0).nsegs = 3;
    set.Spath(s0).open = 1;
}

bool plot_spaths(const TENG_SpathSet& set, const TENG_PlotSettings& st) {
    if (st.file.empty()) return false;
    if (st.out) *st.out << "Creating PDF document '" << st.file << "'..." << std::endl;
    try {
        TENG_Box bb;
        spaths_bounds(set, 0, -1, bb, 1);
        // Without spaths, or with bounds that fail the comparison, the extent starts again from
        // the empty box, so that the trap shapes alone decide it.
        if (set.nspaths == 0 || !(bb.xmax >= bb.xmin)) bb = TENG_EmptyBox;
        const std::size_t shapes = std::min<std::size_t>(st.trap_shapes.size(), kMaxTrapShapes);
        for (std::size_t i = 0; i < shapes; ++i) {
            if (st.trap_shapes[i].IsEmpty()) continue;
            GRPH_Rect r = st.trap_shapes[i].BoundingBox();
            r.Normalize();
            extend_box(r.x0, r.y0, bb);
            extend_box(r.x1, r.y1, bb);
        }
        // With nothing to show the extent is 100 by 100, which the margin of 5 on each side makes
        // a page of 110 by 110 when the transform leaves sizes alone.
        if (!(bb.xmax >= bb.xmin)) bb = {0, 100, 0, 100};
        GRPH_Matrix m = st.transform;
        if (st.fit) {
            const double cx = 0.5 * (bb.xmin + bb.xmax), cy = 0.5 * (bb.ymin + bb.ymax);
            // Replaces the caller's transform altogether. The translation solves scale * centre +
            // t = middle of the extent, trap shapes included: with scale 2, centre 10 and an
            // extent from 0 to 100, t is 50 - 20 = 30, and 10 goes to 50.
            m = GRPH_Matrix(st.scale, 0, 0, st.scale, cx - st.scale * st.centre[0], cy - st.scale * st.centre[1]);
        }
        // All four corners are transformed because a matrix that rotates or skews can take any of
        // them to the edge of the page.
        double corners[4][2] = {{bb.xmin, bb.ymin}, {bb.xmax, bb.ymin}, {bb.xmin, bb.ymax}, {bb.xmax, bb.ymax}};
        TENG_Box page = TENG_EmptyBox;
        for (auto& q : corners) {
            m.TransformPoint(q[0], q[1]);
            extend_box(q[0], q[1], page);
        }
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.NewDocument();
        if (st.out) *st.out << "Adding page to '" << st.file << "'..." << std::endl;
        CPDF_Page pg = doc.CreatePage(0, GRPH_Rect(page.xmin - 5, page.ymin - 5, page.xmax + 5, page.ymax + 5));
        const double scale = std::hypot(m.a, m.b);
        // Marker size in set coordinates, chosen to come out as 3 units on the page: a scale of 2
        // gives 1.5. The scale is the length the matrix gives to a unit step along x; if it is 0,
        // the size stays 3 rather than being divided by it.
        const double s = scale > 0 ? 3.0 / scale : 3.0;
        {
            CPDE_ElementWriter w(pg, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());
            if (st.all_spaths) {
                CPDF_Path path;
                AppendSpathsToPath(set, 0, set.nspaths - 1, path);
                WriteLayer(w, path, m, 1, 0, 1, 0);
                CPDF_Path red;
                // The limit counts list entries, so a spath listed twice uses up two of the ten.
                for (std::size_t i = 0; i < st.emphasised.size() && i < 10; ++i)
                    AppendSpathsToPath(set, st.emphasised[i], st.emphasised[i], red);
                if (!st.emphasised.empty()) WriteLayer(w, red, m, 0, 1, 1, 0);
            }
            for (std::size_t i = 0; i < shapes; ++i) {
                if (st.trap_shapes[i].IsEmpty()) continue;
                const double* k = kTrapShapeColours[i];
                WriteLayer(w, st.trap_shapes[i], m, k[0], k[1], k[2], k[3]);
            }
            // One scratch set serves all the marker layers. Each user must reset it first, or the
            // markers of the layer before would be drawn again in the new colour.
            TENG_SpathSet markers(TENG_SpathSetSizes{20, 100, 100, 1, 0, 0, 0, 0, 0, 0, 0, 0});
            if (st.directions) {
                markers.Reset();
                for (int sp = 0; sp < set.nspaths; ++sp) {
                    const TENG_SpathHead& h = set.Head(sp);
                    for (int k = 0; k < h.nsegs; ++k) {
                        const TENG_Point a = segment_start_point(set.Seg(h.first_seg + k), set);
                        TENG_Point t = SegmentTangent(set, sp, k, 0.0);
                        const double len = std::hypot(t.x, t.y);
                        // A tick of length s shows where each segment sets off; a segment without
                        // a direction gets none. The half-size square at segment 0 marks where the
                        // spath starts.
                        if (len > 0) AddLine(markers, a, {a.x + s * t.x / len, a.y + s * t.y / len});
                        if (k == 0) add_square_marker(markers, a, s / 2);
                    }
                }
                CPDF_Path path;
                AppendSpathsToPath(markers, 0, markers.nspaths - 1, path);
                WriteLayer(w, path, m, 1, 0, 0, 0);
            }
            if (st.all_crossings || st.plain_crossings) {
                TENG_SpathSet& mutableSet = const_cast<TENG_SpathSet&>(set);
                for (int i = 0; i < set.crossings.count; ++i) {
                    const TENG_Crossing& x = mutableSet.Crossing(i);
                    // A cldl of -2 marks a record that the clustering of the crossing graph has
                    // dropped. Such records appear only with all_crossings, and in a paler colour.
                    if (!st.all_crossings && x.cldl == -2) continue;
                    markers.Reset();
                    // Where a spath meets itself on one segment or on two with neighbouring
                    // numbers, a plain cross is drawn without any direction.
                    if (std::abs(x.seg[0] - x.seg[1]) <= 1 && x.spath[0] == x.spath[1]) {
                        add_cross_marker(markers, x.xy[0], s);
                    } else {
                        TENG_Point t = SegmentTangent(set, x.spath[0], x.seg[0], x.l[0]);
                        // The later record of a pair has its arrow turned round, so the two arrows
                        // point at each other across the stretch between them. For a stretch from
                        // x = 0 to x = 10 run forwards with s = 3, the first arrow lies from -2.95
                        // to 0 and the second from 12.95 to 10.
                        if (x.partner >= 0 && x.partner < i) t = {-t.x, -t.y};
                        // The added square tells a crossing whose direction could not be found
                        // from the plain cross of neighbouring segments.
                        if (t.x == 0 && t.y == 0) {
                            add_cross_marker(markers, x.xy[0], s);
                            add_square_marker(markers, x.xy[0], s);
                        } else {
                            add_arrow_marker(markers, x.xy[0], t, s);
                        }
                    }
                    CPDF_Path path;
                    AppendSpathsToPath(markers, 0, markers.nspaths - 1, path);
                    if (x.cldl == -2)
                        WriteLayer(w, path, m, 0, 0.4, 0.4, 0);
                    else
                        WriteLayer(w, path, m, 0, 1, 1, 0);
                }
            }
            if (st.nodes) {
                markers.Reset();
                TENG_SpathSet& mutableSet = const_cast<TENG_SpathSet&>(set);
                for (int i = 0; i < set.nodes.count; ++i) add_square_marker(markers, mutableSet.Node(i).xy, s);
                CPDF_Path path;
                AppendSpathsToPath(markers, 0, markers.nspaths - 1, path);
                WriteLayer(w, path, m, 0, 0.5, 1, 0);
            }
            // The content is finished, and the writer goes out of scope, before the document is
            // saved.
            w.Close();
        }
        doc.SaveAs(GFIL_CreateFileSpec(st.file), 4);
        doc.Close();
        return true;
    } catch (const GLIB_Exception& e) {
        // This one code is passed on to the caller, so a plot can still throw; other GLIB
        // exceptions become a message and a false result.
        if (e.GetCode() == 1206003) throw;
        if (st.err) *st.err << "Unable to create file '" << st.file << "': " << e.GetDeveloperMessageNarrow() << std::endl;
    } catch (const std::exception& e) {
        if (st.err) *st.err << "Unable to create file '" << st.file << "': " << e.what() << std::endl;
    }
    return false;
}

void dump_spath(std::ostream& os, const TENG_Context& c, int n, const std::string& options) {
    if (n < 0 || n >= c.spaths.count) return;
    const TENG_CtxSpath& sp = c.CSpath(n);
    os << "SPATH # " << n;
    // The note needs at least one arc, since a spath without arcs would otherwise pass as covered
    // with 0 equal to 0.
    if (sp.arc_count > 0 && sp.covered_count == sp.arc_count) os << " all covered ";
    os << "\n ------------------------ \n";
    if (options.find('S') != std::string::npos) {
        for (int k = 0; k < sp.nsegs; ++k) {
            const TENG_Segment& sg = c.Seg(sp.first_seg + k);
            if (sg.part > 0) {
                const TENG_LinePart& l = c.Line(sg.part);
                os << l.x0 << " " << l.y0 << "   " << l.x1 << " " << l.y1 << "\n";
            } else {
                const TENG_CubicPart& q = c.Cubic(-sg.part);
                os << q.x0 << " " << q.y0 << "   " << q.x1 << " " << q.y1 << "   " << q.x2 << " " << q.y2 << "   "
                   << q.x3 << " " << q.y3 << "\n";
            }
        }
    }
    if (options.find('A') != std::string::npos && sp.first_arc >= 0 && sp.arc_count > 0) {
        int a = sp.first_arc;
        // The arcs form a list linked through next. The walk is bounded by arc_count as well as by
        // the index checks, so a list that is circular or cut short still ends.
        for (int k = 0; k < sp.arc_count && a >= 0 && a < c.arcs.Count(); ++k) {
            const TENG_Arc& r = c.arcs[a];
            os << "(" << r.x << "," << r.y << ")" << " id " << r.id << " xp " << r.xp << " rr,ll " << r.rr << ","
               << r.ll << " ref incl spec par " << int(r.ref) << " " << r.incl << " " << r.spec << " " << int(r.par)
               << "\n";
            a = r.next;
        }
    }
}

void dump_object(std::ostream& os, const TENG_Context& c, int index, const std::string& options) {
    if (index < 0 || index >= c.objects.count) return;
    const TENG_Object& o = c.Obj(index);
    os << " PATH # " << index << " ID # " << o.id << "\n ======================== \n";
    // An object's spaths are consecutive in the table, so its first index and count describe them
    // fully.
    for (int s = o.first_spath; s < o.first_spath + o.spath_count; ++s) dump_spath(os, c, s, options);
}

void append_debug_spaths(TENG_Context& c, const TENG_Geometry& src, int first, int count) {
    DebugStarts& d = Starts(c);
    // A context made anew at the same address starts again.
    if (d.context != &c || d.first < 0 || d.first > c.nspaths) {
        d.context = &c;
        d.first = c.nspaths;
    }
    copy_spaths(c, src, first, count);
}

int first_debug_spath(const TENG_Context& c) {
    const DebugStarts* d = find_work_record<DebugStarts>(c);
    // Gives -1 when there is no record or when it belongs to another context, so callers must test
    // for a negative index.
    return d && d->context == &c ? d->first : -1;
}

void print_pair_list(std::ostream& os, const std::vector<std::pair<int, int>>& pairs) {
    for (const auto& p : pairs) os << p.first << " , " << p.second << "\n";
}
