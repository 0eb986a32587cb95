#include "TENG/TENG_ElementInput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_PathList.h"
#include "CPDF/CPDF_Pattern.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BlendInput.h"
#include "TENG/TENG_Colours.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_GlyphCache.h"
#include "TENG/TENG_ImageInput.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_TraceSources.h"
#include "TPDF/TPDF_ElementTypes.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {

#define TRACE_AT(level, expr)                                        \
    do {                                                             \
        GLIB_OStringStream os_;                                      \
        os_ << expr;                                                 \
        GLIB_Trace((level), os_.str().c_str(), TENG_kTraceSourceInput, __LINE__); \
    } while (0)

void InitWorkSet(TENG_SpathSet& s) { s.Init({40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100}); }

// The five work sets of the input, kept with the context.
struct InputWorkSets : TENG_WorkRecord {
    std::array<std::unique_ptr<TENG_SpathSet>, 5> sets;
    InputWorkSets() {
        for (auto& s : sets) {
            s = std::make_unique<TENG_SpathSet>();
            InitWorkSet(*s);
        }
    }
};
std::array<std::unique_ptr<TENG_SpathSet>, 5>& WorkSets(TENG_Context& c) { return work_record<InputWorkSets>(c).sets; }

void RefreshTolerances(TENG_SpathSet& s, const TENG_Context& c) {
    s.tol = c.tol;
    s.same_side_tol = c.same_side_tol;
    s.opposite_side_tol = c.opposite_side_tol;
}

// The segments of a set back to its first `n` spaths.
void CutBack(TENG_SpathSet& s, int nspaths, int segs, int lines, int cubics) {
    s.nspaths = nspaths;
    s.spaths.count = nspaths;
    s.segs.count = segs;
    s.lines.count = lines;
    s.cubics.count = cubics;
}

void AddPageRect(TENG_SpathSet& s, const double b[4]) {
    s.NewSpath();
    const int sp = s.nspaths - 1;
    const TENG_Point p[5] = {{b[0], b[1]}, {b[0], b[3]}, {b[2], b[3]}, {b[2], b[1]}, {b[0], b[1]}};
    for (int k = 0; k < 4; ++k) make_line_part(append_line_segment(s.segs, s.lines, sp, k), p[k], p[k + 1]);
    s.Spath(sp).nsegs = 4;
    s.Spath(sp).closure = 2;
}

void PutDouble(TENG_Descriptor& d, int word, double v) { std::memcpy(&d.words[word], &v, sizeof v); }
void PutFloat(TENG_Descriptor& d, int word, float v) { std::memcpy(&d.words[word], &v, sizeof v); }


// The repair after a simplification that needed its second attempt: thin
// gaps of the m new spaths are closed when they are few.
void SecondAttemptRepair(TENG_SpathSet& source, TENG_SpathSet& out, int firstNew, const TENG_WorkSets& W) {
    const int m = out.nspaths - firstNew;
    if (source.second_attempt && m > 0 && m < 500 && (m < 50 || m < source.nspaths / 3))
        close_gaps(out, firstNew, 0.5 * source.tol, W);
}

bool WidenBlend(TENG_Context& c, TENG_SpathSet& set, int firstNew, double d, TENG_SpathSet& work) {
    if (set.nspaths <= firstNew) return true;
    if (widen_thinloops(set, firstNew, 1.5 * d, work)) return true;
    GLIB_Trace(GLIB_TRACE_ERROR, "widen_thinloops FAILED", TENG_kTraceSourceInput, __LINE__);
    c.blend_state = -2;
    return false;
}
}  // namespace

void init_work_sets(TENG_Context& c, const TENG_SpathSet& K, TENG_WorkSets& out) {
    auto& sets = WorkSets(c);
    for (int i = 0; i < 5; ++i) {
        TENG_SpathSet& s = *sets[static_cast<std::size_t>(i)];
        s.Reset();
        s.tol = c.tol;
        s.dot_len = c.CoordTol();
        s.same_side_tol = c.same_side_tol;
        s.opposite_side_tol = c.opposite_side_tol;
        std::memcpy(s.extent, K.extent, sizeof s.extent);
        out.w[i] = &s;
    }
    c.input_flag = 1;
}

void path_element_paint(const CPDE_Element& e, CPDF_Path& path, int& stroked, int& filled) {
    const CPDE_PathElement* p = e.AsPath();
    stroked = filled = 0;
    if (!p) return;
    path = p->GetPath();
    stroked = e.IsStroked() ? 1 : 0;
    filled = e.IsFilled() ? 1 : 0;
}

// ---- clip input ----

int simplify_clip(const CPDF_PathList& clips, int n, TENG_SpathSet& R, TENG_SpathSet& W) {
    R.Reset();
    R.nclip = 0;
    if (n <= 0) return 1;
    n = std::min<int>(n, static_cast<int>(clips.Count()));
    if (n <= 0) return 1;
    W.Reset();
    const bool odd3 = n >= 3 && (n % 2) == 1;
    TENG_SpathSet* S = odd3 ? &R : &W;
    TENG_SpathSet* T = odd3 ? &W : &R;
    const GRPH_Matrix identity;
    bool second = false;
    auto fail = [&]() {
        R.Reset();
        W.Reset();
        return 0;
    };
    auto empty = [&]() {
        R.Reset();
        W.Reset();
        return 1;
    };
    auto convert = [&](int index, TENG_SpathSet& into, int& rule) {
        CPDF_Path p = clips.At(static_cast<unsigned>(index));
        const int r = path_to_spaths(p, identity, 1.0, R.tol, into, rule);
        if (r == 0) return false;
        drop_degenerate_spaths(into, 0);
        return true;
    };
    int rule1 = 0, rule2 = 0;
    if (!convert(0, *S, rule1)) return fail();
    if (S->nspaths == 0) return empty();
    if (n == 1) {
        S->nclip = 0;
        rule2 = rule1;
    } else {
        S->nclip = S->nspaths;
        if (!convert(1, *S, rule2)) return fail();
        if (S->nspaths == 0 || S->nspaths == S->nclip) return empty();
    }
    T->Reset();
    if (!simplify_path(*S, *T, 1, 1, rule1, rule2, nullptr, 1)) {
        GLIB_Trace(GLIB_TRACE_ERROR, " simplify_clip FAILED", TENG_kTraceSourceInput, __LINE__);
        return fail();
    }
    if (S->second_attempt) second = true;
    if (T->nspaths == 0) return empty();
    T->nclip = T->nspaths;
    for (int k = 2; k < n; ++k) {
        if (!convert(k, *T, rule2)) return fail();
        if (T->nspaths == T->nclip) return empty();
        S->Reset();
        if (!simplify_path(*T, *S, 0, 1, 1, rule2, nullptr, 1)) {
            GLIB_Trace(GLIB_TRACE_ERROR, " simplify_clip FAILED", TENG_kTraceSourceInput, __LINE__);
            return fail();
        }
        if (T->second_attempt) second = true;
        if (S->nspaths == 0) return empty();
        S->nclip = S->nspaths;
        std::swap(S, T);
    }
    if (T != &R) {
        // Cannot happen with the parity rule; kept for safety.
        R.Reset();
        copy_spaths(R, *T, 0, -1);
        R.nclip = R.nspaths;
    }
    R.second_attempt = second ? 1 : 0;
    return 1;
}

int clip_to_page(TENG_SpathSet& A, const double box[4], TENG_SpathSet& B) {
    B.Reset();
    if (A.nclip > 0) {
        A.nspaths = A.nclip;
        A.spaths.count = A.nclip;
        AddPageRect(A, box);
    } else {
        AddPageRect(B, box);
        B.nclip = 1;
        return 1;
    }
    if (!simplify_path(A, B, 0, 0, 1, 1, nullptr, 1)) {
        B.Reset();
        if (!simplify_path(A, B, 1, 1, 1, 1, nullptr, 1)) return 0;
    }
    if (B.nspaths == 0) return 0;
    B.nclip = B.nspaths;
    return 1;
}

// ---- text input ----

void text_string_info(const CPDE_Element& e, const CPDF_GraphicsState& gs, int& stroked, int& filled, double& size) {
    stroked = e.IsStroked() ? 1 : 0;
    filled = e.IsFilled() ? 1 : 0;
    const CPDF_TextState& ts = gs.TextState();
    const double tfs = ts.GetFontSize();
    const GRPH_Matrix scaling(tfs * ts.GetHorizontalScaling() / 100.0, 0, 0, tfs, 0, ts.GetRise());
    const GRPH_Matrix trm = scaling.Multiply(ts.GetTextMatrix()).Multiply(gs.GetCTM());
    size = trm.IsSimilarity() ? std::sqrt(trm.a * trm.a + trm.b * trm.b) : matrix_min_scale(trm);
}

int texttopath(const CPDE_Element& e, CPDF_Path& path) {
    const CPDE_TextStringElement* t = e.AsTextString();
    if (!t || !t->TextString().ToPath(path, false)) {
        GLIB_Trace(GLIB_TRACE_ERROR, "  texttopath: STRING'S OUTLINE CAN NOT BE FOUND", TENG_kTraceSourceInput, __LINE__);
        return 0;
    }
    return 1;
}

namespace {
// The box of a merged string's outline is taken within its glyphs' box grown
// by ten tolerances: the merged pieces lie on the glyphs' outlines, within
// their tolerance.
TENG_Box GrownForMerge(const TENG_Box& b, double tol) {
    const double grow = 10 * tol;
    return {b.xmin - grow, b.xmax + grow, b.ymin - grow, b.ymax + grow};
}

// A string whose glyphs are all in the glyph cache decides from their boxes
// there whether it may wait (as texttosimpath decides from the glyphs' spaths
// when it has copied them): the same boxes, the same test of meeting boxes
// and the same union. False when a glyph is not cached or the string does
// not wait.
bool LazyFromCachedGlyphs(const TENG_Context& c, const CPDF_TextString& text, double tol, const TENG_LazyMerge& lazy) {
    std::vector<TENG_Box> boxes;
    CPDF_TextString::GlyphIterator it(text);
    do {
        const CPDF_GlyphPathID id = it.GlyphPathID(true);
        TENG_Box b;
        int count = 0;
        if (!c.glyphs.glyph_cache_box({id, id.GetE(), id.GetF()}, b, count)) return false;
        if (count > 0) boxes.push_back(b);
    } while (it.Next());
    if (boxes.empty()) return false;
    bool meet = false;
    TENG_Box all = TENG_EmptyBox;
    box_union(boxes[0], all);
    for (std::size_t i = 1; i < boxes.size(); ++i) {
        if (!meet && boxes_overlap(boxes[i - 1], boxes[i], 2 * tol)) meet = true;
        box_union(boxes[i], all);
    }
    if (meet) all = GrownForMerge(all, tol);
    if (!box_inside(all, lazy.within, 0)) return false;
    *lazy.box = all;
    *lazy.exact = !meet;
    return true;
}
}  // namespace

bool glyph_boxes_overlap(const TENG_Geometry& set, const int* ranges, int n, double margin, TENG_Box* all) {
    if (all) *all = TENG_EmptyBox;
    if (n <= 0 || (n == 1 && !all)) return false;
    TENG_Box prev;
    spaths_bounds(set, ranges[0], ranges[1], prev, 1);
    // The union is taken in the order of the spaths, as one spaths_bounds
    // over them would take it.
    if (all) box_union(prev, *all);
    for (int i = 1; i < n; ++i) {
        TENG_Box b;
        spaths_bounds(set, ranges[2 * i], ranges[2 * i + 1], b, 1);
        if (boxes_overlap(prev, b, margin)) return true;
        if (all) box_union(b, *all);
        prev = b;
    }
    return false;
}

int texttosimpath(const CPDE_Element& e, TENG_Context& c, double dropThreshold, TENG_SpathSet& R, TENG_SpathSet& A,
                  TENG_SpathSet& W, std::optional<TENG_Box>* ownBounds, const TENG_LazyMerge* lazy) {
    if (ownBounds) ownBounds->reset();
    if (lazy) lazy->box->reset();
    std::vector<int> ranges;  // the glyph ranges of one string
    const CPDE_TextStringElement* t = e.AsTextString();
    if (!t) return 0;
    CPDF_TextString::GlyphIterator it(t->TextString());
    if (!it.HasGlyph()) return 0;
    if (lazy && LazyFromCachedGlyphs(c, t->TextString(), R.tol, *lazy)) return 1;
    const GRPH_Matrix identity;
    A.Reset();
    A.tol = R.tol;
    A.dot_len = R.dot_len;
    W.tol = R.tol;
    W.dot_len = R.dot_len;
    bool fallback = false;
    do {
        const int g = A.nspaths;
        const CPDF_GlyphPathID id = it.GlyphPathID(true);
        const TENG_GlyphRecord key{id, id.GetE(), id.GetF()};
        if (c.glyphs.glyph_cache_lookup(key, A)) {
            if (A.nspaths > g) {
                ranges.push_back(g);
                ranges.push_back(A.nspaths - 1);
            }
            continue;
        }
        CPDF_Path path;
        if (!it.GlyphPath(path, true)) {
            ranges.clear();
            return 0;
        }
        if (path.GetOperatorCount() == 0) {
            c.glyphs.glyph_cache_store_empty(key);
            continue;
        }
        W.Reset();
        int rule = 0;
        if (!path_to_spaths(path, identity, 1.0, R.tol, W, rule)) {
            fallback = true;
            break;
        }
        drop_degenerate_spaths(W, dropThreshold);
        if (W.nspaths == 0) continue;
        if (!simplify_path(W, A, 0, 1, 1, rule, nullptr, 1)) {
            fallback = true;
            break;
        }
        if (A.nspaths > g) {
            ranges.push_back(g);
            ranges.push_back(A.nspaths - 1);
            c.glyphs.glyph_cache_store(key, A, g, A.nspaths - g);
        }
    } while (it.Next());
    if (!fallback) {
        const int pairs = static_cast<int>(ranges.size() / 2);
        ranges.push_back(-1);
        TENG_Box glyphs;
        if (glyph_boxes_overlap(A, ranges.data(), pairs, 2 * R.tol, ownBounds ? &glyphs : nullptr)) {
            if (lazy && A.nspaths > 0) {
                // The merged outline's pieces lie on the glyphs' outlines,
                // within their tolerance: the glyphs' box, grown by it, holds
                // the merged outline's box.
                TENG_Box all;
                spaths_bounds(A, 0, -1, all, 1);
                all = GrownForMerge(all, R.tol);
                if (box_inside(all, lazy->within, 0)) {
                    *lazy->box = all;
                    *lazy->exact = false;
                    ranges.clear();
                    return 1;
                }
            }
            if (simplify_path(A, R, 0, 1, 1, 1, ranges.data(), 1)) {
                ranges.clear();
                return 1;
            }
            fallback = true;
        } else {
            // The outline would be the glyphs' copied whole, with their box.
            if (lazy && ownBounds && A.nspaths > 0 && box_inside(glyphs, lazy->within, 0)) {
                *lazy->box = glyphs;
                *lazy->exact = true;
                ranges.clear();
                return 1;
            }
            // R's new spaths are copies of A's: their box is the glyphs'.
            if (copy_spaths(R, A, 0, -1) > 0 && ownBounds) *ownBounds = glyphs;
            ranges.clear();
            return 1;
        }
    }
    ranges.clear();
    CPDF_Path whole;
    if (!t->TextString().ToPath(whole, true)) {
        GLIB_Trace(GLIB_TRACE_ERROR, "  texttosimpath: STRING'S OUTLINE CAN NOT BE FOUND", TENG_kTraceSourceInput, __LINE__);
        return 0;
    }
    W.Reset();
    int rule = 0;
    if (!path_to_spaths(whole, identity, 1.0, R.tol, W, rule)) return 0;
    drop_degenerate_spaths(W, dropThreshold);
    return simplify_path(W, R, 0, 1, 1, rule, nullptr, 1) ? 1 : 0;
}

// ---- existing trap elements ----

int input_trap_element(const CPDE_Element& E, TENG_SpathSet& R, TENG_SpathSet& W) {
    const CPDF_GraphicsState& gs = E.GraphicsState();
    const CPDF_PathList& clips = gs.GetClipPathList();
    const int n = static_cast<int>(clips.Count());
    R.Reset();
    W.Reset();
    const bool isPath = E.Type() == CPDE_PathType;
    if (n > 0 && !isPath) {
        if (!simplify_clip(clips, n, R, W)) return 0;
        W.Reset();
        return 1;
    }
    if (n > 0) {
        if (!simplify_clip(clips, n, W, R)) return 0;
        R.Reset();
        if (W.nspaths == 0) return 1;
    }
    CPDF_Path path;
    int stroked = 0, filled = 0;
    path_element_paint(E, path, stroked, filled);
    if (stroked || !filled) {
        GLIB_Trace(GLIB_TRACE_ERROR, " A FORBIDDEN TRAP TYPE", TENG_kTraceSourceInput, __LINE__);
        return 1;
    }
    int rule = 0;
    if (path_to_spaths(path, gs.GetCTM(), 1.0, R.tol, W, rule) &&
        simplify_path(W, R, 0, 1, 1, rule, nullptr, 1)) {
        W.Reset();
        return 1;
    }
    R.Reset();
    W.Reset();
    return 0;
}

// ---- special forms ----

int input_special_form(const CPDE_Element& E, const GRPH_Matrix& ctm, TENG_SpathSet& O, TENG_Context& c, int id,
                       int& z) {
    int kind = 0, flags = 0;
    if (TPDF_IsCepsDataFormElement(E)) {
        kind = 6;
        flags = 0x100;
    } else if (TPDF_IsRasterImageFormElement(E)) {
        kind = 5;
        flags = 0x80;
    } else if (TPDF_IsPlainBypassProxyElement(E)) {
        kind = 7;
        flags = 0x200;
    } else if (TPDF_IsOPIBypassProxyElement(E)) {
        kind = 8;
        flags = 0x400;
    } else if (!CPDE_DontFlattenEmbeddingForms(false, 0.0).Test(E)) {
        // A form the element model keeps whole (the form predicate answers
        // true for the forms a parser may flatten).
        kind = 9;
        flags = 0x800;
    } else {
        return 0;
    }
    TENG_Descriptor desc{};
    desc.words[0] = kind;
    desc.words[1] = flags;
    desc.words[5] = -10;
    O.nclip = O.nspaths;
    const GRPH_Rect r = E.BoundingBox(false);
    O.NewSpath();
    const int sp = O.nspaths - 1;
    const TENG_Point p[5] = {{r.x0, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}, {r.x1, r.y0}, {r.x0, r.y0}};
    for (int k = 0; k < 4; ++k) make_line_part(append_line_segment(O.segs, O.lines, sp, k), p[k], p[k + 1]);
    O.Spath(sp).nsegs = 4;
    const double m[6] = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
    transform_spaths(O, sp, 1, m);
    const int before = c.objects.count;
    insert_object(O, c, {0, 1, 1, 1}, {id, desc, z, nullptr, nullptr});
    if (c.objects.count > before) {
        ++z;
        return 1;
    }
    return 0;
}

namespace {
// A stroked path of an element: its spaths, its stroke and what else is
// painted with it.
struct StrokedPath {
    // The path's spaths, from first_spath on (after the clip operand); each
    // stroke divides the set's tolerance for its length.
    TENG_SpathSet* spaths;
    int first_spath;
    const CPDF_GraphicsState* style;  // line width, caps, joins, miter limit and dashes
    GRPH_Matrix ctm;
    // True: stroked in user space and then mapped by the CTM (a CTM that is
    // no similarity; max_scale is its largest scale); false: the spaths are
    // in page space and scale is the CTM's scale.
    bool user_space;
    double scale;
    double max_scale;
    double width_in_precisions;  // the line's narrowest width in units of the precision
    bool filled;   // the path is filled too, with fill_rule
    int fill_rule;
    bool closing;  // the last spath is closed before it is stroked
    bool blend;    // a blend element: its outlines are widened
};

// How an element's outlines are made: the precision (the context's
// tolerance), spaths shorter than drop_length are dropped from a fill, and the
// object's number names it in the trace.
struct OutlineSettings {
    double precision;
    double drop_length;
    int object;
};

// The outlines of a stroked path (and of its fill) into out, group by group,
// merged into one outline, with the five work sets. False (with the trace)
// when a step failed.
bool StrokeOutlines(TENG_Context& c, const StrokedPath& path, const OutlineSettings& settings, TENG_SpathSet& out,
                    const TENG_WorkSets& W) {
    TENG_SpathSet& T = *path.spaths;
    TENG_SpathSet& S = out;
    const int id = settings.object;
    const double d = settings.precision;
    TENG_SpathSet& W1 = *W.w[0];
    const GRPH_Matrix& ctm = path.ctm;
    const double m[6] = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
    const int pathEnd = T.nspaths;
    const bool blend = path.blend;
    const int rule = path.fill_rule;
    const int dropOpenFill = blend ? 0 : 1;
    S.Reset();
    S.nclip = 0;
    int group = 1;
    if (path.filled) {
        W1.Reset();
        copy_spaths(W1, T, path.first_spath, -1);
        drop_degenerate_spaths(W1, settings.drop_length);
        if (path.user_space) transform_spaths(W1, 0, -1, m);
        split_long_spaths(W1, *W.w[1], 3500, 700);
        if (!simplify_path(W1, S, 0, 1, rule, rule, nullptr, dropOpenFill)) {
            TRACE_AT(GLIB_TRACE_WARNING, "simplify_path FAILED AT OBJECT NUMBER " << id);
            return false;
        }
        if (!blend)
            SecondAttemptRepair(W1, S, 0, W);
        else if (!WidenBlend(c, S, 0, d, W1))
            return false;
        for (int k = 0; k < S.nspaths; ++k) S.Spath(k).group = 1;
        group = 2;
    }
    for (int i = path.first_spath; i < pathEnd; ++i) {
        W1.Reset();
        std::int32_t mode = (blend && path.width_in_precisions < 2.0) ? 0 : 2;
        const TENG_StrokedSpaths spaths{.src = &T,
                                        .first = i,
                                        .last = i,
                                        .scale = path.user_space ? 1.0 : path.scale,
                                        .tol_divisor = path.user_space ? path.max_scale : 1.0,
                                        .close_last = (path.closing && i == pathEnd - 1) ? 1 : 0};
        stroke_path(spaths, W1, *path.style, mode);
        if (path.user_space) transform_spaths(W1, 0, -1, m);
        const int before = S.nspaths;
        if (mode == 1) {
            if (!simplify_incr2(W1, *W.w[1], *W.w[2], *W.w[3], 2, 0, 0, nullptr)) {
                TRACE_AT(GLIB_TRACE_ERROR, "simplify_incr2 FAILED AT OBJECT NUMBER" << id);
                return false;
            }
            copy_spaths(S, W1, W1.nclip, -1);
        } else if (W1.nspaths > 0 && !simplify_path(W1, S, 0, 1, 1, 1, nullptr, path.filled ? dropOpenFill : 1)) {
            TRACE_AT(GLIB_TRACE_WARNING, "simplify_path FAILED AT OBJECT NUMBER " << id);
            return false;
        }
        if (blend && !WidenBlend(c, S, before, d, W1)) return false;
        if (S.nspaths > before) {
            for (int k = before; k < S.nspaths; ++k) S.Spath(k).group = group;
            ++group;
        }
    }
    if (group - 1 >= 2 || blend) {
        if (!simplify_incr2(S, *W.w[1], *W.w[2], *W.w[3], 2, 1, 0, nullptr)) {
            TRACE_AT(GLIB_TRACE_ERROR, "simplify_incr2 FAILED AT OBJECT NUMBER" << id);
            return false;
        }
    }
    return true;
}
}  // namespace

// ---- the element ----

namespace {
// The counts of a set's tables after its clip operand.
struct ClipCounts {
    int spaths, segs, lines, cubics;
};

// A path element (or stroked text) to outline: its path, its CTM, the
// graphics state it is painted with, whether it is a blend element and
// whether it is filled.
struct PaintedPath {
    CPDF_Path& path;
    const GRPH_Matrix& ctm;
    const CPDF_GraphicsState& style;
    bool blend;
    int filled;
};

// The sets an element is outlined in: the input's two sets (the outline and
// the clip operand's work set in either role; their tolerances are reduced
// for thin strokes), the one of them that receives the outline after its
// clip operand and the other one, the five work sets, and the counts of the
// outline set's clip operand.
struct ElementSets {
    TENG_SpathSet& first;
    TENG_SpathSet& second;
    TENG_SpathSet& outline;
    TENG_SpathSet& scratch;
    const TENG_WorkSets& work;
    ClipCounts clip;
};

// What outlining a path element finds: whether it is stroked (0 when the
// stroke was too thin to matter), whether its path is closed before it is
// stroked (0 when the path says otherwise), and its descriptor's flags and
// stroke width.
struct PathOutlineAnswers {
    int& stroked;
    int& closing;
    int& flags;
    TENG_Descriptor& desc;
};

// The outline of a path element (or of stroked text) from its path: the fill
// simplified into the outline set after the clip operand, or the stroke's
// outlines. False when a step failed.
bool PathElementOutline(TENG_Context& c, const PaintedPath& painted, const ElementSets& sets,
                        const OutlineSettings& settings, const PathOutlineAnswers& answers) {
    CPDF_Path& path = painted.path;
    const GRPH_Matrix& ctm = painted.ctm;
    const CPDF_GraphicsState& col = painted.style;
    const bool blend = painted.blend;
    const int filled = painted.filled;
    TENG_SpathSet& O = sets.first;
    TENG_SpathSet& K = sets.second;
    TENG_SpathSet& T = sets.outline;
    TENG_SpathSet& S = sets.scratch;
    const TENG_WorkSets& W = sets.work;
    const ClipCounts& clip = sets.clip;
    int& stroked = answers.stroked;
    int& closing = answers.closing;
    int& flags = answers.flags;
    TENG_Descriptor& desc = answers.desc;
    const double drop = settings.drop_length, d = settings.precision;
    const int id = settings.object;
    const int clipSpaths = clip.spaths, clipSegs = clip.segs, clipLines = clip.lines, clipCubics = clip.cubics;
    // Outline of a path (or of stroked text).
    const bool userSpace = stroked && !ctm.IsSimilarity();
    GRPH_Matrix matrix;
    double scale = 1.0, splitTol = O.tol, f1 = 1.0, f2 = 1.0, s = 1.0;
    if (userSpace) {
        scale = matrix_max_scale(ctm);
        splitTol = -1.0;
        f1 = matrix_max_scale(ctm);
        f2 = matrix_min_scale(ctm);
    } else {
        matrix = ctm;
        s = std::sqrt(ctm.a * ctm.a + ctm.b * ctm.b);
    }
    S.Reset();
    S.nclip = 0;
    int rule = 0;
    const int r = path_to_spaths(path, matrix, scale, splitTol, stroked ? T : S, rule);
    if (r == 0) return false;
    if (r == 2) closing = 0;
    if (stroked) {
        const double w = col.GetLineWidth();
        const double w1 = w * s * f1 / d, w2 = w * s * f2 / d;
        bool reduce = false;
        bool hairline = false;
        if (w2 >= 2.0) {
        } else if (blend || w2 >= 1.0) {
            reduce = true;
        } else if (w1 >= 1.3) {
        } else {
            hairline = true;
        }
        if (hairline) {
            if (!filled) return false;
            // The stroke is too thin to matter: the element is its fill.
            if (userSpace) {
                const double m[6] = {ctm.a, ctm.b, ctm.c, ctm.d, ctm.e, ctm.f};
                transform_spaths(T, clipSpaths, -1, m);
            }
            copy_spaths(S, T, clipSpaths, -1);
            CutBack(T, clipSpaths, clipSegs, clipLines, clipCubics);
            stroked = 0;
        } else {
            if (reduce) {
                O.tol *= 0.3;
                K.tol *= 0.3;
                for (TENG_SpathSet* ws : W.w) ws->tol *= 0.3;
            }
            const StrokedPath stroke{.spaths = &T,
                                     .first_spath = clipSpaths,
                                     .style = &col,
                                     .ctm = ctm,
                                     .user_space = userSpace,
                                     .scale = s,
                                     .max_scale = f1,
                                     .width_in_precisions = w2,
                                     .filled = filled != 0,
                                     .fill_rule = rule,
                                     .closing = closing != 0,
                                     .blend = blend};
            if (!StrokeOutlines(c, stroke, settings, S, W)) return false;
            CutBack(T, clipSpaths, clipSegs, clipLines, clipCubics);
            copy_spaths(T, S, S.nclip, -1);
            if (!filled) {
                flags |= 1;
                PutDouble(desc, 2, userSpace ? -1.0 : (w * s < 0 ? -1.0 : w * s));
            }
        }
    }
    if (!stroked) {
        drop_degenerate_spaths(S, drop);
        split_long_spaths(S, *W.w[1], 3500, 700);
        const int firstNew = T.nspaths;
        if (!simplify_path(S, T, 0, 1, 1, rule, nullptr, blend ? 0 : 1)) {
            TRACE_AT(GLIB_TRACE_WARNING, "simplify_path FAILED AT OBJECT NUMBER " << id);
            return false;
        }
        if (!blend)
            SecondAttemptRepair(S, T, firstNew, W);
        else if (!WidenBlend(c, T, firstNew, d, *W.w[0]))
            return false;
    }
    return true;
}

// How an element is painted: the graphics state of its colours, its
// descriptor flags, whether it is stroked, whether it is painted with a
// shading pattern, and its mark kind (1 a blend element, 2 a blend's last).
struct ElementPaint {
    const CPDF_GraphicsState& colours;
    int flags;
    int stroked;
    bool shading_pattern;
    int mark_kind;
};

// The element's colour and its insertion into the arrangement (a blend element
// goes to the blend input; d is the precision): 1 done, 0 the blend input
// failed, -1 failed (the caller gives the element up).
int InsertElement(const TENG_InputElements& elements, TENG_Context& c, const TENG_ObjectInput& object,
                  const std::vector<std::string>& inks, const ElementSets& sets, const ElementPaint& paint,
                  TENG_Descriptor& desc, double d, const std::optional<TENG_Box>& ownBounds,
                  const std::optional<TENG_Box>& lazyBox, bool lazyExact) {
    const int id = object.id;
    int& z = object.z;
    float* tints = object.tints;
    unsigned char* presence = object.presence;
    TENG_SpathSet& T = sets.outline;
    TENG_SpathSet& S = sets.scratch;
    const TENG_WorkSets& W = sets.work;
    const CPDF_GraphicsState& col = paint.colours;
    int flags = paint.flags;
    const int stroked = paint.stroked;
    const bool shadingPattern = paint.shading_pattern;
    const int markKind = paint.mark_kind;
    const bool blend = markKind == 1 || markKind == 2;
    if (shadingPattern) {
        desc.words[1] = flags;
        const int r = shading_pattern_paint(elements, T, desc, stroked != 0, c, object, S, *W.w[0]);
        T.Reset();
        return r ? 1 : -1;
    }
    const int nInks = c.ink_count;
    int notAll = 0;
    const bool fill = !stroked;
    try {
        ink_tints_of_colour(fill, col, inks, nInks, tints, presence, notAll);
    } catch (const GLIB_Exception& ex) {
        // Colours that are no mix of the page's inks would need colour matching.
        if (ex.GetCode() != 1128003) throw;
        GLIB_THROW(TENG_Exception, 1227002,
                   "The colour of object " << id << " would need colour matching: " << ex.GetDeveloperMessageNarrow());
    }
    if (blend) {
        const CPDF_ColorSpace& judged = fill ? col.GetFillColorSpace() : col.GetStrokeColorSpace();
        const CPDF_Color& colour = fill ? col.GetFillColor() : col.GetStrokeColor();
        const bool overprint = fill ? col.GetFillOverprint() : col.GetStrokeOverprint();
        const TENG_BlendColour blendColour{judged, colour, col.GetOverprintMode() == 1, overprint};
        return input_blend(markKind, T, c, {id, z, tints, notAll ? presence : nullptr}, 1.5 * d, c.ink_setup,
                           blendColour, W)
                   ? 1
                   : 0;
    }
    const CPDF_ColorSpace& space = fill ? col.GetFillColorSpace() : col.GetStrokeColorSpace();
    if (space.GetType() == CPDF_CST_Separation) {
        const std::vector<std::string> names = space.GetColorants();
        if (names.size() == 1 && CPDF_Colorant::IsAllOrNone(names[0]))
            for (int i = 0; i < nInks; ++i)
                if (tints[i] > 0.99f) {
                    flags |= 8;
                    break;
                }
    }
    desc.words[0] = 0;
    desc.words[1] = flags;
    if (lazyBox) {
        // Listed, not entered: its outline would be copied whole (it lies
        // well inside the clip rectangle) and only its box is asked for.
        c.lazy_objects.push_back({c.objects.count, id, *lazyBox, lazyExact});
        ++z;
        T.Reset();
        return 1;
    }
    insert_object(T, c, {-1, -1, 1, 1},
                  {id, desc, z, tints, notAll ? presence : nullptr, ownBounds ? &*ownBounds : nullptr});
    ++z;
    T.Reset();
    return 1;
}
}  // namespace

int input_element(const TENG_InputElements& elements, TENG_Context& c, const TENG_ObjectInput& object,
                  const std::vector<std::string>& inks, TENG_SpathSet& O, TENG_SpathSet& K) {
    const CPDE_Element& E = elements.element;
    const CPDE_Element* E2 = elements.paint;
    const int id = object.id;
    int& z = object.z;
    TENG_WorkSets W{};
    if (!c.input_flag) init_work_sets(c, K, W);
    {
        auto& sets = WorkSets(c);
        for (int i = 0; i < 5; ++i) {
            W.w[i] = sets[static_cast<std::size_t>(i)].get();
            RefreshTolerances(*W.w[i], c);
            W.w[i]->dot_len = c.CoordTol();
        }
    }
    const double d = c.tol;
    const double drop = (0.1 * d) * (0.1 * d);
    O.tol = K.tol = d;
    O.dot_len = K.dot_len = c.CoordTol();
    // Reduced tolerances last for one element; O and K always return to d.
    struct Restore {
        TENG_SpathSet& O;
        TENG_SpathSet& K;
        double d;
        ~Restore() { O.tol = K.tol = d; }
    } restoreTol{O, K, d};
    do_clock(c.bailout);
    int markKind = 0;
    TPDF_GetObjectID(E, &markKind);
    const bool blend = markKind == 1 || markKind == 2;
    const CPDF_GraphicsState& geo = E.GraphicsState();
    const CPDF_GraphicsState& col = E2 ? E2->GraphicsState() : geo;
    const CPDF_PathList& clips = geo.GetClipPathList();
    int n = static_cast<int>(clips.Count()) - (E2 ? 1 : 0);
    if (n < 0) n = 0;
    const GRPH_Matrix ctm = geo.GetCTM();
    auto fail = [&]() {
        O.Reset();
        O.tol = d;
        O.dot_len = c.CoordTol();
        return 0;
    };

    TENG_Descriptor desc{};
    desc.words[5] = -10;
    int flags = 0;
    int closing = 0;
    int stroked = 0, filled = 0;
    bool glyphRoad = false;
    CPDF_Path path;
    const int type = E.Type();
    if (type == CPDE_TextStringType) {
        double size = 0;
        text_string_info(E, geo, stroked, filled, size);
        flags |= 2;
        PutFloat(desc, 4, static_cast<float>(size < 0 ? -1.0 : size));
        closing = 1;
        if (stroked) {
            if (!texttopath(E, path)) return fail();
        } else if (filled) {
            glyphRoad = true;
        } else {
            return fail();
        }
    } else if (type == CPDE_PathType) {
        path_element_paint(E, path, stroked, filled);
        if (!stroked && !filled) return fail();
        const CPDE_PathElement* pe = E.AsPath();
        closing = pe && pe->ClosesBeforeStroke() ? 1 : 0;
    }

    // Paint with a pattern.
    bool shadingPattern = false;
    if (type == CPDE_TextStringType || type == CPDE_PathType) {
        const CPDF_ColorSpace& space = stroked ? col.GetStrokeColorSpace() : col.GetFillColorSpace();
        if (space.GetType() == CPDF_CST_Pattern) {
            const CPDF_Pattern& pat = stroked ? col.GetStrokePattern() : col.GetFillPattern();
            if (pat.IsNull() || pat.GetPatternType() != 2) {
                GLIB_Trace(GLIB_TRACE_WARNING,
                           stroked ? "Ignoring path stroked with a tiling pattern that could not be flattened and trapped."
                                   : "Ignoring path filled with a tiling pattern that could not be flattened and trapped.",
                           TENG_kTraceSourceInput, __LINE__);
                return fail();
            }
            shadingPattern = true;
        }
    }
    TENG_SpathSet& T = shadingPattern ? K : O;
    TENG_SpathSet& S = shadingPattern ? O : K;

    // Clip stage.
    if (blend && c.blend_state != 0) {
        T.Reset();
    } else {
        if (n > 0) {
            if (!simplify_clip(clips, n, S, T)) {
                if (blend) c.blend_state = -1;
                return fail();
            }
            if (S.nspaths == 0) {
                ++z;
                if (blend) c.blend_state = -1;
                O.Reset();
                return 1;
            }
            if (S.second_attempt && S.nspaths < 500) close_gaps(S, 0, 0.5 * S.tol, W);
            S.nclip = S.nspaths;
        } else {
            S.Reset();
            S.nclip = 0;
        }
        if (!clip_to_page(S, c.page_box, T)) {
            if (blend) c.blend_state = -1;
            O.Reset();
            return 1;
        }
    }
    const ClipCounts clip{T.nspaths, T.segs.count, T.lines.count, T.cubics.count};

    // The box of a string's outline that is its glyphs' outlines as they are.
    std::optional<TENG_Box> ownBounds;
    // A string left lazy: a box that holds its merged outline's.
    std::optional<TENG_Box> lazyBox;
    bool lazyExact = false;
    TENG_LazyMerge lazy{{}, &lazyBox, &lazyExact};
    const bool mayWait = glyphRoad && c.lazy_outlines && !blend && !shadingPattern && copied_whole_within(T, lazy.within);
    if (glyphRoad && !texttosimpath(E, c, drop, T, *W.w[0], *W.w[1], &ownBounds, mayWait ? &lazy : nullptr))
        return fail();

    switch (type) {
        case CPDE_FormXObjectType:
            return input_special_form(E, ctm, O, c, id, z) ? 1 : fail();
        case CPDE_ImageXObjectType:
        case CPDE_InlineImageType: {
            const CPDE_ImageElementBase* image = E.AsImage();
            const bool imageMask = type == CPDE_ImageXObjectType
                                       ? E.AsImageXObject()->XObject().GetMaskKind() == CPDF_IMK_ImageMask
                                       : image && image->GetParams().IsImageMask();
            desc.words[1] = flags;
            if (!imageMask) return input_image(elements, O, desc, c, object, K, *W.w[0], *W.w[1]) ? 1 : fail();
            int how = 0;
            if (!mask_outline(E, ctm, O, c.bailout, how, *W.w[0], *W.w[1])) return fail();
            desc.words[1] |= how == 1 ? 0x10 : 0x40;
            return input_mask(elements, O, desc, c, object, K, *W.w[0]) ? 1 : fail();
        }
        case CPDE_ShadingType: {
            const CPDE_Element& colour = E2 ? *E2 : E;
            const CPDE_ShadingElement* sh = colour.AsShading();
            if (!sh) return fail();
            desc.words[1] = flags;
            return input_shading({sh->GetShading(), col.GetFillOverprint(), ctm}, O, desc, c, object, K, *W.w[0])
                       ? 1
                       : fail();
        }
        case CPDE_PathType:
        case CPDE_TextStringType:
            break;
        default:
            return fail();
    }

    const ElementSets sets{.first = O, .second = K, .outline = T, .scratch = S, .work = W, .clip = clip};
    if (!glyphRoad) {
        const PaintedPath painted{.path = path, .ctm = ctm, .style = col, .blend = blend, .filled = filled};
        const OutlineSettings settings{.precision = d, .drop_length = drop, .object = id};
        if (!PathElementOutline(c, painted, sets, settings, {stroked, closing, flags, desc})) return fail();
    }

    // Colour and insertion.
    const ElementPaint paint{
        .colours = col, .flags = flags, .stroked = stroked, .shading_pattern = shadingPattern, .mark_kind = markKind};
    const int r = InsertElement(elements, c, object, inks, sets, paint, desc, d, ownBounds, lazyBox, lazyExact);
    return r < 0 ? fail() : r;
}
