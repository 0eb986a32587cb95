/*
 * Decides whether two page elements count as the same and, if not, returns the kind of the first
 * difference found. Compare checks the types and sends the pair to the method for that type, so
 * the order of tests there decides which of several differences is reported. Colours are compared
 * by the tints they put on m_colorants, or by space and components where that mapping throws.
 * Geometry is compared before the clips, because it yields the box to which the clips are reduced.
 * The fill and stroke tests share the buffers m_tintsA and m_tintsB, so calls on one comparator
 * must not overlap.
 */
#include "MERG/MERG_ElementComparator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_FunctionBasedShading.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "CPDF/CPDF_MeshShading.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TextString.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "GRPH/GRPH_PathOperator.h"
#include "GRPH/GRPH_Utils.h"
#include "MERG/iMERG_FormElements.h"
#include "REND/REND_PathBuilders.h"

namespace {

// DeviceExtent uses this as the size up to which an extent counts as zero.
constexpr double kMatrixTolerance = 1.0 / 65535.0;

// A difference equal to the tolerance still counts as near. A NaN on either side does not, because
// the comparison is then false.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// A colour of the space's component count with every component 0.
CPDF_Color ZeroColor(const CPDF_ColorSpace& space) {
    // A space that reports no components still gets a colour with one.
    int n = space.NumComponents();
    return CPDF_Color(n > 0 ? n : 1);
}

// A rectangle path through the rectangle's corners.
CPDF_Path RectanglePath(const GRPH_Rect& r, std::int32_t fillRule) {
    CPDF_Path path;
    path.AddOperator(GRPH_OpRect, GRPH_Point(r.x0, r.y0), GRPH_Point(r.x1, r.y0), GRPH_Point(r.x0, r.y1));
    path.SetFillRule(fillRule);
    return path;
}

const CPDF_TextString& TextOf(const CPDE_Element& e) { return e.AsTextString()->TextString(); }

// Where a string's glyphs lie on the page: their font boxes, or, for a font
// without a bounding box, a unit square at each glyph (its em).
GRPH_Rect TextExtent(const CPDF_TextString& text) {
    try {
        return text.BoundingBox(true);
    } catch (const GLIB_Exception&) {
        GRPH_Rect box;
        for (CPDF_TextString::GlyphIterator it(text); it.HasGlyph(); it.Next()) {
            GRPH_Rect em(0, 0, 1, 1);
            // With a glyph matrix that scales by 12 and moves to (100, 200), the em square becomes
            // 100 to 112 by 200 to 212. The union of these squares grows with the text and moves
            // with it, which is what the comparison needs.
            em.Transform(it.GlyphMatrix(true));
            box.Union(em);
        }
        return box;
    }
}

// The bounds of a mesh's points; the box of its coordinate ranges when the
// data cannot be read to the end.
GRPH_Rect MeshBounds(const CPDF_MeshShading& mesh) {
    try {
        return mesh.ComputeBounds();
    } catch (const GLIB_Exception&) {
        // The first two pairs of a mesh's decode array are the x and y ranges, and the colour
        // ranges follow them. With fewer than two pairs there is no range to take, and the box
        // shrinks to the origin.
        CPDF_DecodeArray d = mesh.GetMeshEncoding().GetDecodeRanges();
        if (d.NumPairs() < 2) return GRPH_Rect(0, 0, 0, 0);
        return GRPH_Rect(d.GetMin(0), d.GetMin(1), d.GetMax(0), d.GetMax(1));
    }
}

}  // namespace

// x and y are tested separately, so the tolerance is a square and not a circle. At 0.06, two
// points that lie 0.05 apart in both directions match, although the distance between them is about
// 0.07.
bool MERG_WithinTolerance(const GRPH_Point& p, const GRPH_Point& q, double tolerance) {
    return Near(p.x, q.x, tolerance) && Near(p.y, q.y, tolerance);
}

MERG_ElementComparator::MERG_ElementComparator(const std::vector<std::string>& colorants,
                                               const MERG_ComparatorSettings& settings)
    : m_colorants(colorants), m_settings(settings) {}

// The kind is the index into the table, so the names must stay in the order of the codes, and a
// new name at the end needs both the array size and the bound 70 raised. Kinds outside the table
// give an empty string rather than null, so the result can be printed without a check.
const char* MERG_ElementComparator::KindName(int kind) {
    static const char* const kNames[71] = {
        "no difference", "element type", "clipping path", "bounding box", "fill color space", "fill color",
        "fill overprint", "stroke color space", "stroke color", "stroke overprint", "overprint mode", "painted",
        "number of colorants", "", "colorant value", "pattern type", "paint operator", "number of paths",
        "number of path operators", "number of path arguments", "path operator", "path point", "fill pattern",
        "stroke pattern", "dash pattern", "", "linewidth", "line cap", "line join", "miter limit",
        "halftone dictionary", "number of text strings", "render mode", "font glyph", "text string", "font name",
        "matrix", "resource dictionary", "OPI dictionary", "form xobject stream", "image color space",
        "bits per component", "height", "width", "number of components", "image mask", "color mask",
        "position mask", "decode array", "image stream", "", "", "", "shading type", "shading color space",
        "shading bbox", "domain", "function", "extend mode", "start extend", "end extend", "coords",
        "bits per coord", "bits per flag", "number of color components", "vertices per row", "tiling type",
        "tiling paint type", "tiling step", "tiling resource dictionary", "tiling cell stream"};
    return kind >= 0 && kind <= 70 ? kNames[kind] : "";
}

// MERG_NoDifference has to stay 0, because callers here and in the nested comparisons test the
// result with a plain if. An element of a type not listed below ends in an exception, so a caller
// has to expect that as well as a result.
int MERG_ElementComparator::Compare(const CPDE_Element& a, const CPDE_Element& b) const {
    // A pair with the same type and equal Object() needs none of the work below.
    if (a.Type() == b.Type() && a.Object() == b.Object()) return MERG_NoDifference;
    if (a.Type() != b.Type()) return MERG_DiffElementType;
    switch (a.Type()) {
        case CPDE_NoElement:
            return MERG_NoDifference;
        case CPDE_FormXObjectType:
            return CompareFormXObject(a, b);
        case CPDE_ImageXObjectType:
        case CPDE_InlineImageType:
            return CompareImage(a, b);
        case CPDE_MarkPointType:
            return MERG_NoDifference;
        case CPDE_PathType:
            return ComparePath(a, b);
        // For these types, as for mark points above, an equal type is enough: their contents are
        // not looked at.
        case CPDE_PSXObjectType:
        case CPDE_RawType:
            return MERG_NoDifference;
        case CPDE_ShadingType:
            return CompareShadingElement(a, b);
        case CPDE_TextObjectType:
            return CompareTextObject(a, b);
        case CPDE_TextStringType:
            return CompareTextString(a, b);
        default:
            break;
    }
    throw MERG_Exception(MERG_kComparatorError, "Invalid element type", __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Colours.

void MERG_ElementComparator::PaintedColorants(std::vector<MERG_ColorantTint>& out, const CPDF_ColorSpace& space,
                                              const CPDF_Color& color, const CPDF_GraphicsState& state,
                                              bool overprint, int mode) const {
    // With overprint ignored, flag and mode are both passed as off, so states that differ only in
    // them give the same tints.
    bool op = m_settings.ignoreOverprint ? false : overprint;
    int opm = m_settings.ignoreOverprint ? 0 : state.GetOverprintMode();
    // The mode is 0 for fills and strokes, 1 for images and 3 for shadings. The mapping can throw
    // for a colour it cannot express in the colorants; the callers catch that and compare the
    // colour as written.
    CPDF_ColorUtils::MapColorToColorants(out, m_colorants, space, color, state.GetTransfer(), op, opm, mode);
}

int MERG_ElementComparator::CompareColorants(const std::vector<MERG_ColorantTint>& a,
                                             const std::vector<MERG_ColorantTint>& b) const {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if ((a[i].flags & MERG_ColorantTint::kSets) != (b[i].flags & MERG_ColorantTint::kSets))
            return MERG_DiffColorantPainted;
        if (std::fabs(a[i].tint - b[i].tint) > m_settings.colorTolerance) return MERG_DiffColorantValue;
    }
    return MERG_NoDifference;
}

int MERG_ElementComparator::CompareFill(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const {
    // The same device colour through the same transfer puts the same tints
    // on the colorants.
    if (a.HasSameDevicePaint(b, false)) return MERG_NoDifference;
    try {
        PaintedColorants(m_tintsA, a.GetFillColorSpace(), a.GetFillColor(), a, a.GetFillOverprint(), 0);
        PaintedColorants(m_tintsB, b.GetFillColorSpace(), b.GetFillColor(), b, b.GetFillOverprint(), 0);
    } catch (const GLIB_Exception&) {
        // The try block covers both mappings: if either side fails, the tints of the other have
        // nothing to be compared with, and both colours are compared as written.
        return CompareFillColor(a, b);
    }
    return CompareColorants(m_tintsA, m_tintsB);
}

// Stands in for the tint comparison in CompareFill when a colour cannot be mapped. The spaces are
// compared first because components mean nothing without them: 1 is white in DeviceGray but full
// ink in a Separation space. A pattern has no plain colour to compare, so it goes to
// ComparePattern.
int MERG_ElementComparator::CompareFillColor(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const {
    if (!a.GetFillColorSpace().IsEqual(b.GetFillColorSpace())) return MERG_DiffFillColorSpace;
    if (a.GetFillColorSpace().GetType() == CPDF_CST_Pattern)
        return ComparePattern(a, a.GetFillPattern(), b, b.GetFillPattern());
    if (!(a.GetFillColor() == b.GetFillColor())) return MERG_DiffFillColor;
    if (a.GetFillOverprint() != b.GetFillOverprint()) return MERG_DiffFillOverprint;
    return MERG_NoDifference;
}

// The counterpart of CompareFillColor for the stroke entries of the state; a change in one usually
// belongs in the other too.
int MERG_ElementComparator::CompareStrokeColor(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const {
    if (!a.GetStrokeColorSpace().IsEqual(b.GetStrokeColorSpace())) return MERG_DiffStrokeColorSpace;
    if (a.GetStrokeColorSpace().GetType() == CPDF_CST_Pattern)
        return ComparePattern(a, a.GetStrokePattern(), b, b.GetStrokePattern());
    if (!(a.GetStrokeColor() == b.GetStrokeColor())) return MERG_DiffStrokeColor;
    if (a.GetStrokeOverprint() != b.GetStrokeOverprint()) return MERG_DiffStrokeOverprint;
    return MERG_NoDifference;
}

bool MERG_ElementComparator::CompareExtents(const GRPH_Point& a, const GRPH_Point& b) const {
    return MERG_WithinTolerance(a, b, m_settings.positionTolerance);
}

// Brings a line measure to page size. It is mapped as a vector, so the position of the CTM plays
// no part, and the absolute values keep a mirroring CTM from making it negative: (2, 2) under a
// scale of 3 by -1 becomes (6, 2). An extent that is practically zero is returned as it is.
GRPH_Point MERG_ElementComparator::DeviceExtent(const GRPH_Point& extent, const CPDF_GraphicsState& state) {
    const GRPH_Matrix& ctm = state.GetCTM();
    if (ctm.IsIdentity() || (std::fabs(extent.x) <= kMatrixTolerance && std::fabs(extent.y) <= kMatrixTolerance))
        return extent;
    GRPH_Point d = extent;
    ctm.TransformVector(d.x, d.y);
    return GRPH_Point(std::fabs(d.x), std::fabs(d.y));
}

// Colour is tested first, then dash, width, cap and join. Cap and join are judged by how far they
// reach on the page and not by their codes, so two styles whose effect is too small to see do not
// count as a difference.
int MERG_ElementComparator::CompareStroke(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) const {
    int kind = MERG_NoDifference;
    if (!a.HasSameDevicePaint(b, true)) {
        try {
            PaintedColorants(m_tintsA, a.GetStrokeColorSpace(), a.GetStrokeColor(), a, a.GetStrokeOverprint(), 0);
            PaintedColorants(m_tintsB, b.GetStrokeColorSpace(), b.GetStrokeColor(), b, b.GetStrokeOverprint(), 0);
            kind = CompareColorants(m_tintsA, m_tintsB);
        } catch (const GLIB_Exception&) {
            kind = CompareStrokeColor(a, b);
        }
    }
    if (kind) return kind;
    if (!a.GetDashPattern().IsEqual(b.GetDashPattern())) return MERG_DiffDashPattern;

    double wa = a.GetLineWidth(), wb = b.GetLineWidth();
    // Widths are compared after the CTM, so a width of 1 under a scale of 2 matches a width of 2
    // under the identity.
    if (!CompareExtents(DeviceExtent(GRPH_Point(wa, wa), a), DeviceExtent(GRPH_Point(wb, wb), b)))
        return MERG_DiffLineWidth;

    int capA = a.GetLineCap(), capB = b.GetLineCap();
    // Equal caps need no test, as the widths have already matched. Otherwise each cap counts by
    // how far it extends the line: half the width for round (1) and projecting (2), nothing for
    // butt. At width 0.1 a round cap reaches 0.05 and matches a butt cap within the default
    // tolerance of 0.06; at width 1 it reaches 0.5 and does not.
    if (capA != capB) {
        auto capExtent = [](int cap, double w) {
            return cap == 1 || cap == 2 ? GRPH_Point(w / 2, w / 2) : GRPH_Point(0, 0);
        };
        GRPH_Point ea = capExtent(capA, wa), eb = capExtent(capB, wb);
        // A round cap inside a projecting one adds nothing the other lacks
        // but the corners: it counts as no cap.
        if (capA == 1 && capB == 2) ea = GRPH_Point(0, 0);
        // With one of the two set to zero, a round and a projecting cap differ unless half the
        // width of the projecting one is itself within the tolerance.
        if (capB == 1 && capA == 2) eb = GRPH_Point(0, 0);
        if (!CompareExtents(DeviceExtent(ea, a), DeviceExtent(eb, b))) return MERG_DiffLineCap;
    }

    int joinA = a.GetLineJoin(), joinB = b.GetLineJoin();
    // Two miter joins (0) are not skipped, because their reach also depends on the miter limit: at
    // width 1, limits of 10 and 4 give reaches of 10 and 4, which differ. A round join reaches
    // half the width, and a bevel adds nothing.
    if (!(joinA == joinB && joinA != 0)) {
        auto joinExtent = [](int join, double w, double miter) {
            if (join == 1) return GRPH_Point(w / 2, w / 2);
            if (join == 0) return GRPH_Point(w * miter, w * miter);
            return GRPH_Point(0, 0);
        };
        GRPH_Point ea = joinExtent(joinA, wa, a.GetMiterLimit());
        GRPH_Point eb = joinExtent(joinB, wb, b.GetMiterLimit());
        if (!CompareExtents(DeviceExtent(ea, a), DeviceExtent(eb, b))) return MERG_DiffLineJoin;
    }
    return MERG_NoDifference;
}

// Only a is asked whether it is filled or stroked, so the caller must first have made sure that b
// is painted in the same way, as ComparePath does.
int MERG_ElementComparator::ComparePaint(const CPDE_Element& a, const CPDE_Element& b) const {
    if (a.IsFilled()) {
        int kind = CompareFill(a.GraphicsState(), b.GraphicsState());
        if (kind) return kind;
    }
    if (a.IsStroked()) return CompareStroke(a.GraphicsState(), b.GraphicsState());
    return MERG_NoDifference;
}

// ---------------------------------------------------------------------------
// Geometry.

CPDF_PathList MERG_ElementComparator::ReduceClip(const CPDF_PathList& clip, const GRPH_Rect& elementBox) const {
    // Reduces a clip to what it does to an element with the given box, so that clips written
    // differently but hiding the same parts compare as equal. A rectangle that encloses the whole
    // box is left out: for an element in 0 0 10 10, a clip of 0 0 100 100 equals no clip at all.
    // Paths that are not rectangles are kept whole, since cutting them would take real path
    // clipping.
    CPDF_PathList reduced;
    for (unsigned i = 0; i < clip.Count(); ++i) {
        const CPDF_Path& path = clip.At(i);
        if (!GRPH_IsRectangle(path, m_settings.positionTolerance)) {
            reduced.Append(path);
            continue;
        }
        GRPH_Rect bounds = GRPH_GetBounds(path);
        if (elementBox.IsInside(bounds, m_settings.positionTolerance)) continue;
        GRPH_Rect cut;
        // The part of a rectangle outside the element has no effect on it. For the box 0 0 10 10,
        // clips of 5 0 100 100 and 5 0 50 50 both become 5 0 10 10 and match.
        cut.Intersection(bounds, elementBox);
        reduced.Append(RectanglePath(cut, path.GetFillRule()));
    }
    return reduced;
}

// Both lists are reduced against the same box, so a difference can only come from the clips
// themselves. The box is meant to stand for both elements, which is why callers compare their
// geometry or bounds first.
int MERG_ElementComparator::CompareClip(const CPDF_PathList& a, const CPDF_PathList& b,
                                        const GRPH_Rect& elementBox) const {
    if (a.IsEmpty() && b.IsEmpty()) return MERG_NoDifference;
    CPDF_PathList ra = ReduceClip(a, elementBox);
    CPDF_PathList rb = ReduceClip(b, elementBox);
    return ra.IsEqual(rb, m_settings.positionTolerance) ? MERG_NoDifference : MERG_DiffClippingPath;
}

// For paths that are already in page space, such as the outlines of text; the enumerators are
// given no matrix here.
int MERG_ElementComparator::ComparePathGeometry(const CPDF_Path& a, const CPDF_Path& b, GRPH_Rect& box) const {
    GRPH_PathEnumerator ea(a, false), eb(b, false);
    return ComparePathGeometry(ea, eb, box);
}

// Walks both paths in step and stops at the first segment or point that differs. box is set only
// when the paths match, to the common part of their bounds; after any other result it holds
// nothing from this call and must not be used.
int MERG_ElementComparator::ComparePathGeometry(GRPH_PathEnumerator& ea, GRPH_PathEnumerator& eb,
                                                GRPH_Rect& box) const {
    GRPH_Rect boxA, boxB;
    bool anyA = false, anyB = false;
    // The first point sets the rectangle instead of growing it, so that the starting value of the
    // rectangle does not become part of the bounds.
    auto grow = [](GRPH_Rect& r, bool& any, const GRPH_Point& p) {
        if (!any) {
            r = GRPH_Rect(p.x, p.y, p.x, p.y);
            any = true;
        } else {
            r.IncludePoint(p.x, p.y);
        }
    };
    for (;;) {
        int ca = ea.Next(), cb = eb.Next();
        if (ca != cb) {
            // If one path has ended, everything up to here matched and the other merely goes on,
            // which is reported as a different number of operators.
            if (ca == GRPH_PathEnumerator::End || cb == GRPH_PathEnumerator::End)
                return MERG_DiffNumberOfPathOperators;
            return MERG_DiffPathOperator;
        }
        if (ca == GRPH_PathEnumerator::End) {
            box.Intersection(boxA, boxB);
            return MERG_NoDifference;
        }
        // A line has points 0 and 1; any other segment is read as a curve with points 0 to 3.
        // Point 0 is where the segment before ended and was compared there, so it is looked at
        // only when a new subpath starts in either path.
        int last = ca == GRPH_PathEnumerator::Line ? 1 : 3;
        int first = ea.IsNewSubpath() || eb.IsNewSubpath() ? 0 : 1;
        for (int i = first; i <= last; ++i) {
            const GRPH_Point& pa = ea.GetPoint(i);
            const GRPH_Point& pb = eb.GetPoint(i);
            if (!MERG_WithinTolerance(pa, pb, m_settings.positionTolerance)) return MERG_DiffPathPoint;
            grow(boxA, anyA, pa);
            grow(boxB, anyB, pb);
        }
    }
}

int MERG_ElementComparator::CompareBoxes(const GRPH_Rect& a, const GRPH_Rect& b) const {
    double t = m_settings.positionTolerance;
    // Two opposite corners are enough, because the other two are made of the same four
    // coordinates.
    if (!MERG_WithinTolerance(GRPH_Point(a.x0, a.y0), GRPH_Point(b.x0, b.y0), t) ||
        !MERG_WithinTolerance(GRPH_Point(a.x1, a.y1), GRPH_Point(b.x1, b.y1), t))
        return MERG_DiffBoundingBox;
    return MERG_NoDifference;
}

// ---------------------------------------------------------------------------
// Element types.

int MERG_ElementComparator::ComparePath(const CPDE_Element& a, const CPDE_Element& b) const {
    // This has to come before ComparePaint, which looks at the paint flags of a alone.
    if (a.IsFilled() != b.IsFilled() || a.IsStroked() != b.IsStroked()) return MERG_DiffPaintOperator;
    // Both paths in device space, their points mapped as they are walked
    // (the same values as transforming copies of the paths first).
    auto inDeviceSpace = [](const CPDE_Element& e) {
        const GRPH_Matrix& m = e.GraphicsState().GetCTM();
        return m.IsIdentity() ? GRPH_PathEnumerator(e.AsPath()->GetPath(), false)
                              : GRPH_PathEnumerator(e.AsPath()->GetPath(), false, m);
    };
    // Because the points are mapped, a unit square under a scale of 10 matches a square of side 10
    // under the identity.
    GRPH_PathEnumerator ea = inDeviceSpace(a), eb = inDeviceSpace(b);
    GRPH_Rect box;
    // The geometry goes first because it delivers the box that CompareClip needs.
    if (int kind = ComparePathGeometry(ea, eb, box)) return kind;
    if (CompareClip(a.GraphicsState().GetClipPathList(), b.GraphicsState().GetClipPathList(), box))
        return MERG_DiffClippingPath;
    return ComparePaint(a, b);
}

// Strings are compared pair by pair in their order; other parts of the text object are passed
// over. How the text is divided matters: one string "AB" against the two strings "A" and "B" is a
// different number of strings, even if the page looks the same.
int MERG_ElementComparator::CompareTextObject(const CPDE_Element& a, const CPDE_Element& b) const {
    auto strings = [](const CPDE_Element& e) {
        std::vector<CPDE_Element> out;
        for (const CPDE_Element& sub : e.AsTextObject()->SubElements())
            if (sub.Type() == CPDE_TextStringType) out.push_back(sub);
        return out;
    };
    std::vector<CPDE_Element> sa = strings(a), sb = strings(b);
    if (sa.size() != sb.size()) return MERG_DiffNumberOfTextStrings;
    // Goes through Compare rather than straight to CompareTextString, so a pair that shares its
    // object is settled at once.
    for (std::size_t i = 0; i < sa.size(); ++i)
        if (int kind = Compare(sa[i], sb[i])) return kind;
    return MERG_NoDifference;
}

// Compares what the strings draw when both have glyph outlines, so a different font or different
// operands do not matter as long as the shapes agree. Without outlines the shapes are unknown, and
// operands, font and placement have to match instead.
int MERG_ElementComparator::CompareTextString(const CPDE_Element& a, const CPDE_Element& b) const {
    const CPDF_TextString& ta = TextOf(a);
    const CPDF_TextString& tb = TextOf(b);
    if (ta.IsFilled() != tb.IsFilled() || ta.IsStroked() != tb.IsStroked()) return MERG_DiffPaintOperator;
    const CPDF_GraphicsState& gsA = a.GraphicsState();
    const CPDF_GraphicsState& gsB = b.GraphicsState();

    CPDF_Path oa, ob;
    // At least one outline must have a point. If neither had, as with strings of blanks, the empty
    // paths would match whatever the strings say and wherever they stand, so those go to the other
    // branch. If only one has points, the geometry test reports the difference.
    bool outlines = ta.ToPath(oa, true) && tb.ToPath(ob, true) && (oa.GetPointCount() > 0 || ob.GetPointCount() > 0);
    if (outlines) {
        GRPH_Rect box;
        if (int kind = ComparePathGeometry(oa, ob, box)) return kind;
        if (CompareClip(gsA.GetClipPathList(), gsB.GetClipPathList(), box)) return MERG_DiffClippingPath;
    } else {
        if (!ta.Operands().IsEqual(tb.Operands())) return MERG_DiffTextString;
        const CPDF_Font& fa = gsA.TextState().GetFont();
        const CPDF_Font& fb = gsB.TextState().GetFont();
        // A state without a font is compared under an empty name, which also keeps GetBaseFont
        // from being called on an empty font.
        std::string nameA = fa.IsEmpty() ? std::string() : fa.GetBaseFont();
        std::string nameB = fb.IsEmpty() ? std::string() : fb.GetBaseFont();
        if (nameA != nameB) return MERG_DiffFontName;
        if (!fa.IsEmpty() && !fb.IsEmpty()) {
            GRPH_Matrix ma = fa.GetFontMatrix(), mb = fb.GetFontMatrix();
            double t = m_settings.positionTolerance;
            if (!MERG_WithinTolerance(GRPH_Point(ma.a, ma.b), GRPH_Point(mb.a, mb.b), t) ||
                !MERG_WithinTolerance(GRPH_Point(ma.c, ma.d), GRPH_Point(mb.c, mb.d), t))
                return MERG_DiffBoundingBox;
        }
        // Glyphs without outlines are still placed: the same text shown
        // elsewhere, larger or spaced otherwise is another text.
        if (int kind = CompareBoxes(TextExtent(ta), TextExtent(tb))) return kind;
        // In this branch the clips are compared whole, without being reduced to a box first.
        if (!gsA.GetClipPathList().IsEqual(gsB.GetClipPathList(), m_settings.positionTolerance))
            return MERG_DiffClippingPath;
    }
    if (ta.IsFilled())
        if (int kind = CompareFill(gsA, gsB)) return kind;
    if (ta.IsStroked()) return CompareStroke(gsA, gsB);
    return MERG_NoDifference;
}

// Placement and clip are tested before the contents, since parsing two forms costs far more than
// comparing two boxes.
int MERG_ElementComparator::CompareFormXObject(const CPDE_Element& a, const CPDE_Element& b) const {
    GRPH_Rect ba = a.BoundingBox(true), bb = b.BoundingBox(true);
    if (int kind = CompareBoxes(ba, bb)) return kind;
    GRPH_Rect box;
    box.Intersection(ba, bb);
    if (CompareClip(a.GraphicsState().GetClipPathList(), b.GraphicsState().GetClipPathList(), box))
        return MERG_DiffClippingPath;

    // The contents: element by element with a comparator of the same
    // colorants and settings.
    FONT_ResourceContext context;
    iMERG_FormElements formA(a, context), formB(b, context);
    MERG_ElementComparator nested(m_colorants, m_settings);
    for (;;) {
        CPDE_Element ea, eb;
        // Both sides are advanced before either result is tested, so they stay in step; one form
        // ending before the other is a difference.
        bool moreA = formA.Next(ea), moreB = formB.Next(eb);
        if (moreA != moreB) return MERG_DiffFormStream;
        if (!moreA) return MERG_NoDifference;
        // Whatever differs inside is reported as a different form stream, and the inner kind is
        // lost to the caller. Forms within forms come back here through Compare.
        if (nested.Compare(ea, eb)) return MERG_DiffFormStream;
    }
}

// Compares two colour spaces by what they paint: a colour with all components 0 is mapped in each,
// and the resulting colorants are compared. This suits images and shadings, whose actual colours
// come from samples or functions that the callers compare separately.
int MERG_ElementComparator::CompareMappedOrSpaces(const CPDF_ColorSpace& spaceA, const CPDF_GraphicsState& gsA,
                                                  const CPDF_ColorSpace& spaceB, const CPDF_GraphicsState& gsB,
                                                  int mode, int spaceDifference) const {
    std::vector<MERG_ColorantTint> ta, tb;
    try {
        // Images and shadings are painted with the non-stroking parameters, so the fill overprint
        // flag is the one that applies.
        PaintedColorants(ta, spaceA, ZeroColor(spaceA), gsA, gsA.GetFillOverprint(), mode);
        PaintedColorants(tb, spaceB, ZeroColor(spaceB), gsB, gsB.GetFillOverprint(), mode);
    } catch (const GLIB_Exception&) {
        // Without tints the spaces themselves have to be equal. The caller chooses the kind to
        // report, so that the same test can speak of an image's space or a shading's.
        if (!spaceA.IsEqual(spaceB)) return spaceDifference;
        if (!m_settings.ignoreOverprint && gsA.GetOverprintMode() != gsB.GetOverprintMode())
            return MERG_DiffOverprintMode;
        return MERG_NoDifference;
    }
    return CompareColorants(ta, tb);
}

// Runs from cheap to costly: entries of the dictionary, paint, placement, clip, masks and, last of
// all, the sample data. The order also gives the data test its meaning, because equal bytes make
// equal pictures only if depth, size, components and decode array agree.
int MERG_ElementComparator::CompareImage(const CPDE_Element& a, const CPDE_Element& b) const {
    const CPDE_ImageElementBase* ia = a.AsImage();
    const CPDE_ImageElementBase* ib = b.AsImage();
    CPDF_ImageParams pa = ia->GetParams(), pb = ib->GetParams();
    bool maskA = ia->IsImageMask(), maskB = ib->IsImageMask();
    // An image mask has one bit and one component per sample and no colour space of its own, so
    // those values are fixed here and not read from its parameters.
    int bpcA = maskA ? 1 : pa.GetBitsPerComponent(), bpcB = maskB ? 1 : pb.GetBitsPerComponent();
    if (bpcA != bpcB) return MERG_DiffBitsPerComponent;
    if (pa.GetHeight() != pb.GetHeight()) return MERG_DiffHeight;
    if (pa.GetWidth() != pb.GetWidth()) return MERG_DiffWidth;
    CPDF_ColorSpace csA = maskA ? CPDF_ColorSpace() : pa.GetColorSpace();
    CPDF_ColorSpace csB = maskB ? CPDF_ColorSpace() : pb.GetColorSpace();
    int nA = maskA ? 1 : csA.NumComponents(), nB = maskB ? 1 : csB.NumComponents();
    if (nA != nB) return MERG_DiffNumberOfComponents;
    bool decodeA = pa.Lookup("Decode"), decodeB = pb.Lookup("Decode");
    // A decode array present on one side only is a difference, even if it spells out the default.
    if (decodeA != decodeB) return MERG_DiffDecodeArray;
    if (decodeA && !pa.GetDecodeArray().IsEqual(pb.GetDecodeArray())) return MERG_DiffDecodeArray;
    bool keyA = pa.HasColorKeyMask(), keyB = pb.HasColorKeyMask();
    bool stencilA = pa.HasStencilMask(), stencilB = pb.HasStencilMask();
    if (maskA != maskB || keyA != keyB || stencilA != stencilB) return MERG_DiffImageMask;

    // An image mask is painted in the fill colour, so the graphics states decide its colour. Other
    // images bring their colours in the samples, and there the colour spaces are compared.
    if (maskA) {
        if (int kind = CompareFill(a.GraphicsState(), b.GraphicsState())) return kind;
    } else if (int kind = CompareImageSpaces(csA, a.GraphicsState(), csB, b.GraphicsState())) {
        return kind;
    }
    GRPH_Rect ba = a.BoundingBox(true), bb = b.BoundingBox(true);
    if (int kind = CompareBoxes(ba, bb)) return kind;
    GRPH_Rect box;
    box.Intersection(ba, bb);
    if (CompareClip(a.GraphicsState().GetClipPathList(), b.GraphicsState().GetClipPathList(), box))
        return MERG_DiffClippingPath;
    if (int kind = CompareImageMasks(pa, pb)) return kind;
    if (!ia->GetStreamData().IsDataEqual(ib->GetStreamData())) return MERG_DiffImageStream;
    return MERG_NoDifference;
}

int MERG_ElementComparator::CompareImageSpaces(const CPDF_ColorSpace& a, const CPDF_GraphicsState& gsA,
                                               const CPDF_ColorSpace& b, const CPDF_GraphicsState& gsB) const {
    const bool indexedA = a.GetType() == CPDF_CST_Indexed, indexedB = b.GetType() == CPDF_CST_Indexed;
    // The same sample would be a palette index in one image and a colour value in the other, so
    // the two cannot be compared further.
    if (indexedA != indexedB) return MERG_DiffImageColorSpace;
    if (!indexedA) return CompareMappedOrSpaces(a, gsA, b, gsB, 1, MERG_DiffImageColorSpace);
    // A palette is part of what the samples paint: it is compared as they
    // are, byte for byte, over the entries the samples can reach.
    CPDF_IndexedColorSpace ia = a.GetIndexed(), ib = b.GetIndexed();
    const int entries = ia.NumEntries();
    if (entries != ib.NumEntries()) return MERG_DiffImageColorSpace;
    CPDF_ColorSpace baseA = a.GetBaseSpace(), baseB = b.GetBaseSpace();
    const int components = baseA.NumComponents();
    if (components != baseB.NumComponents()) return MERG_DiffImageColorSpace;
    // The palette has one byte per component and entry: 16 entries over a base of three components
    // make 48 bytes, and anything after them is ignored. Negative counts are raised to 0 before
    // the casts, which would turn them into huge sizes.
    const std::size_t used = static_cast<std::size_t>(std::max(entries, 0)) * static_cast<std::size_t>(std::max(components, 0));
    if (ia.GetLookupBytes(used) != ib.GetLookupBytes(used)) return MERG_DiffImageColorSpace;
    // Equal palette bytes give equal colours only if the base spaces paint alike, so these are
    // compared as the spaces of other images are.
    return CompareMappedOrSpaces(baseA, gsA, baseB, gsB, 1, MERG_DiffImageColorSpace);
}

// An entry that is null counts as absent, as PDF has it, so an image with a null Mask matches one
// without the entry. Mask may hold either a stencil image or an array of colour keys; both are
// compared as plain objects.
int MERG_ElementComparator::CompareImageMasks(const CPDF_ImageParams& a, const CPDF_ImageParams& b) const {
    for (const char* key : {"Mask", "SMask"}) {
        GLOB_Object ma, mb;
        const bool hasA = a.Lookup(key, &ma) && ma.GetType() != GLOB_TypeNull;
        const bool hasB = b.Lookup(key, &mb) && mb.GetType() != GLOB_TypeNull;
        if (hasA != hasB) return MERG_DiffImageMask;
        if (hasA && !GLOB_Object::IsEqual(ma, mb)) return MERG_DiffImageMask;
    }
    return MERG_NoDifference;
}

int MERG_ElementComparator::CompareShadingElement(const CPDE_Element& a, const CPDE_Element& b) const {
    if (int kind = CompareShading(a.GraphicsState(), a.AsShading()->GetShading(), b.GraphicsState(),
                                  b.AsShading()->GetShading()))
        return kind;
    GRPH_Rect box;
    // The box is the part common to both elements, and CompareClip reduces both clips to it.
    box.Intersection(a.BoundingBox(true), b.BoundingBox(true));
    if (CompareClip(a.GraphicsState().GetClipPathList(), b.GraphicsState().GetClipPathList(), box))
        return MERG_DiffClippingPath;
    return MERG_NoDifference;
}

int MERG_ElementComparator::CompareShading(const CPDF_GraphicsState& gsA, const CPDF_Shading& a,
                                           const CPDF_GraphicsState& gsB, const CPDF_Shading& b) const {
    // A shading painted directly is placed by the CTM, while one used as a pattern is placed by
    // the pattern's matrix; the matrix is therefore passed apart from the state.
    return CompareShadingAt(gsA.GetCTM(), gsA, a, gsB.GetCTM(), gsB, b);
}

int MERG_ElementComparator::CompareShadingAt(const GRPH_Matrix& ma, const CPDF_GraphicsState& gsA,
                                             const CPDF_Shading& a, const GRPH_Matrix& mb,
                                             const CPDF_GraphicsState& gsB, const CPDF_Shading& b) const {
    // A null shading is given type 0. Null against a real shading is then a difference of type,
    // while two null shadings pass that test and end in the exception below.
    int type = a.IsNull() ? 0 : a.GetShadingType();
    int typeB = b.IsNull() ? 0 : b.GetShadingType();
    if (type != typeB) return MERG_DiffShadingType;
    if (type < CPDF_SHT_FunctionBased || type > CPDF_SHT_TensorPatch)
        throw MERG_Exception(MERG_kComparatorError, "Invalid shading type", __FILE__, __LINE__);
    const double t = m_settings.positionTolerance;

    GRPH_Rect boxA, boxB;
    bool hasA = a.GetCore()->GetBBoxEntry(&boxA), hasB = b.GetCore()->GetBBoxEntry(&boxB);
    if (hasA != hasB) return MERG_DiffShadingBBox;
    if (hasA) {
        // Each box goes through its own matrix first, so shadings written at different scales
        // match if they cover the same place on the page.
        boxA.TransformCorners(ma);
        boxB.TransformCorners(mb);
        if (!MERG_WithinTolerance(GRPH_Point(boxA.x0, boxA.y0), GRPH_Point(boxB.x0, boxB.y0), t) ||
            !MERG_WithinTolerance(GRPH_Point(boxA.x1, boxA.y1), GRPH_Point(boxB.x1, boxB.y1), t))
            return MERG_DiffShadingBBox;
    }
    if (int kind = CompareMappedOrSpaces(a.GetColorSpace(), gsA, b.GetColorSpace(), gsB, 3,
                                         MERG_DiffShadingColorSpace))
        return kind;

    auto sameFunction = [](const GLOB_Object& fa, const GLOB_Object& fb) { return GLOB_Object::IsEqual(fa, fb); };
    switch (type) {
        case CPDF_SHT_FunctionBased: {
            GLOB_Object fa, fb;
            bool hasFa = a.GetCore()->GetFunction(&fa), hasFb = b.GetCore()->GetFunction(&fb);
            if (hasFa != hasFb || (hasFa && !sameFunction(fa, fb))) return MERG_DiffFunction;
            CPDF_FunctionBasedShading sa = a.GetFunctionBasedShading(), sb = b.GetFunctionBasedShading();
            GRPH_Rect da = sa.GetDomain(), db = sb.GetDomain();
            // The domain goes through the shading's matrix, then to the page.
            GRPH_Matrix pa = sa.GetMatrix().Multiply(ma), pb = sb.GetMatrix().Multiply(mb);
            if (!MERG_WithinTolerance(REND_Through(pa, GRPH_Point(da.x0, da.y0)),
                                      REND_Through(pb, GRPH_Point(db.x0, db.y0)), t) ||
                !MERG_WithinTolerance(REND_Through(pa, GRPH_Point(da.x1, da.y1)),
                                      REND_Through(pb, GRPH_Point(db.x1, db.y1)), t))
                return MERG_DiffDomain;
            break;
        }
        case CPDF_SHT_Axial: {
            CPDF_AxialShading sa = a.GetAxialShading(), sb = b.GetAxialShading();
            // The axis is compared where it lands on the page, so different coordinates under
            // different matrices can still match.
            if (!MERG_WithinTolerance(REND_Through(ma, sa.GetStartPoint()), REND_Through(mb, sb.GetStartPoint()), t) ||
                !MERG_WithinTolerance(REND_Through(ma, sa.GetEndPoint()), REND_Through(mb, sb.GetEndPoint()), t))
                return MERG_DiffCoords;
            if (!sameFunction(sa.GetFunction(), sb.GetFunction())) return MERG_DiffFunction;
            CPDF_AxialShading::Domain da = sa.GetDomain(), db = sb.GetDomain();
            // The domain holds values of the function's parameter and not lengths, so the colour
            // tolerance applies to it and not the position tolerance.
            if (!MERG_WithinTolerance(GRPH_Point(da.first, da.second), GRPH_Point(db.first, db.second),
                                      m_settings.colorTolerance))
                return MERG_DiffDomain;
            CPDF_ShadingExtend xa = sa.GetExtend(), xb = sb.GetExtend();
            if (xa.start != xb.start) return MERG_DiffStartExtend;
            if (xa.end != xb.end) return MERG_DiffEndExtend;
            break;
        }
        case CPDF_SHT_Radial: {
            CPDF_RadialShading sa = a.GetRadialShading(), sb = b.GetRadialShading();
            if (!sameFunction(sa.GetFunction(), sb.GetFunction())) return MERG_DiffFunction;
            // Besides the centre, a second point is compared that lies one radius away in both x
            // and y, so a change of radius or scale shows up as well. For centre (10, 10) and
            // radius 5 the points are (10, 10) and (15, 15), each mapped to the page.
            auto sameCircle = [&](GRPH_Point ca, double ra, GRPH_Point cb, double rb) {
                return MERG_WithinTolerance(REND_Through(ma, ca), REND_Through(mb, cb), t) &&
                       MERG_WithinTolerance(REND_Through(ma, GRPH_Point(ca.x + ra, ca.y + ra)),
                                            REND_Through(mb, GRPH_Point(cb.x + rb, cb.y + rb)), t);
            };
            if (!sameCircle(sa.GetStartCenter(), sa.GetStartRadius(), sb.GetStartCenter(), sb.GetStartRadius()) ||
                !sameCircle(sa.GetEndCenter(), sa.GetEndRadius(), sb.GetEndCenter(), sb.GetEndRadius()))
                return MERG_DiffCoords;
            CPDF_RadialShading::Domain da = sa.GetDomain(), db = sb.GetDomain();
            if (!MERG_WithinTolerance(GRPH_Point(da.first, da.second), GRPH_Point(db.first, db.second),
                                      m_settings.colorTolerance))
                return MERG_DiffDomain;
            CPDF_ShadingExtend xa = sa.GetExtend(), xb = sb.GetExtend();
            if (xa.start != xb.start) return MERG_DiffStartExtend;
            if (xa.end != xb.end) return MERG_DiffEndExtend;
            break;
        }
        default: {
            CPDF_MeshShading sa = a.GetMeshShading(), sb = b.GetMeshShading();
            // The range test above leaves only the mesh types for this branch. Their encoding is
            // compared before their data, because the same bytes describe the same mesh only when
            // they are split and scaled in the same way.
            if (int kind = CompareMeshEncoding(sa.GetMeshEncoding(), sb.GetMeshEncoding())) return kind;
            GLOB_Object fa, fb;
            bool hasFa = a.GetCore()->GetFunction(&fa), hasFb = b.GetCore()->GetFunction(&fb);
            if (hasFa != hasFb || (hasFa && !sameFunction(fa, fb))) return MERG_DiffFunction;
            // The vertices, control points and colours, compared as the
            // samples of images are.
            if (!sa.GetStream().IsDataEqual(sb.GetStream())) return MERG_DiffMeshData;
            // The same mesh painted elsewhere: three corners of its bounds
            // (which fix an affine map) through each painting matrix.
            GRPH_Rect r = MeshBounds(sa);
            // Bounds taken from one mesh serve for both, since encoding and data have already
            // matched; only the two matrices can still make a difference.
            for (const GRPH_Point& p : {GRPH_Point(r.x0, r.y0), GRPH_Point(r.x1, r.y0), GRPH_Point(r.x0, r.y1)})
                if (!MERG_WithinTolerance(REND_Through(ma, p), REND_Through(mb, p), t)) return MERG_DiffCoords;
            break;
        }
    }
    return MERG_NoDifference;
}

// Covers what is needed to read the vertex data: the widths of its fields, the ranges they are
// scaled to, the number of colour values and the length of a row. The values are compared without
// a tolerance.
int MERG_ElementComparator::CompareMeshEncoding(const CPDF_MeshEncoding& a, const CPDF_MeshEncoding& b) const {
    if (a.GetBitsPerComponent() != b.GetBitsPerComponent()) return MERG_DiffBitsPerComponent;
    if (a.GetBitsPerCoordinate() != b.GetBitsPerCoordinate()) return MERG_DiffBitsPerCoord;
    if (a.GetBitsPerFlag() != b.GetBitsPerFlag()) return MERG_DiffBitsPerFlag;
    if (!a.GetDecodeRanges().IsEqual(b.GetDecodeRanges())) return MERG_DiffDecodeArray;
    if (a.NumColorValues() != b.NumColorValues()) return MERG_DiffNumberOfColorComponents;
    if (a.GetVerticesPerRow() != b.GetVerticesPerRow()) return MERG_DiffVerticesPerRow;
    return MERG_NoDifference;
}

int MERG_ElementComparator::ComparePattern(const CPDF_GraphicsState& gsA, const CPDF_Pattern& a,
                                           const CPDF_GraphicsState& gsB, const CPDF_Pattern& b) const {
    // Two null patterns count as equal, and one null pattern differs from any real one. After this
    // line both can be read.
    if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? MERG_NoDifference : MERG_DiffPatternType;
    int type = a.GetPatternType();
    if (type != b.GetPatternType()) return MERG_DiffPatternType;
    // Type 2 is a shading pattern and type 1 a tiling pattern, as in PDF. The shading is placed by
    // the pattern's own matrix here, and the states serve only for mapping colours.
    if (type == 2)
        return CompareShadingAt(a.GetCore()->GetMatrix(), gsA, a.GetShadingPattern().GetShading(),
                                b.GetCore()->GetMatrix(), gsB, b.GetShadingPattern().GetShading());
    // Patterns of any other type count as equal once their type numbers agree.
    if (type != 1) return MERG_NoDifference;
    CPDF_TilingPattern ta = a.GetTilingPattern(), tb = b.GetTilingPattern();
    if (ta.GetTilingType() != tb.GetTilingType()) return MERG_DiffTilingType;
    if (ta.GetPaintType() != tb.GetPaintType()) return MERG_DiffTilingPaintType;
    // The cell's box is reported as a plain bounding box difference, whichever corner is off.
    if (CompareBoxes(ta.GetBBox(), tb.GetBBox())) return MERG_DiffBoundingBox;
    if (!MERG_WithinTolerance(ta.GetSpacing(), tb.GetSpacing(), m_settings.positionTolerance))
        return MERG_DiffTilingStep;
    if (!GLOB_Object::IsEqual(ta.GetObject().Get("Resources"), tb.GetObject().Get("Resources")))
        return MERG_DiffTilingResources;
    // The cell's content is compared as data and not drawn or parsed, so two cells that look alike
    // but are written with different operators count as different.
    if (!ta.GetContentStream().IsDataEqual(tb.GetContentStream())) return MERG_DiffTilingCellStream;
    return MERG_NoDifference;
}
