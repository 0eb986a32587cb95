/*
 * Turns page elements into ones that paint more simply and hands them on through PassToNext. A
 * path first loses its shading background, then has its fill and stroke unified as one black or
 * split in two. A text object has its strings regrouped first and then takes the same steps string
 * by string, with the clipping copies held back to the end. The free functions that change a
 * graphics state do so in place and return false when they left it alone, so after true the caller
 * must put the changed state back into its element.
 */
#include "TPDF/TPDF_FlattenProcessor.h"

#include <cmath>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_ShadingCore.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TextString.h"
#include "CPDF/CPDF_Utils.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_Operand.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GRPH/GRPH_PathOperator.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/iTPDF_ColorConversion.h"

namespace {

const int kTj = CPDF_Op_Tj;
const int kTJ = CPDF_Op_TJ;

// One side's paint reduced to an amount of black ink, so that paints in different colour spaces
// can be compared. nonzeroOverprint is true when the paint leaves the other process inks on the
// page alone.
struct BlackLevel {
    double k = 0.0;
    bool overprint = false;
    bool nonzeroOverprint = false;
};

bool BlackLevelOf(const CPDF_ColorSpace& space, const CPDF_Color& color, bool overprint, int overprintMode,
                  BlackLevel& out) {
    switch (space.GetType()) {
        case CPDF_CST_DeviceGray:
            // Gray measures light and k measures ink, so the value is turned round: gray 0.2 gives
            // k 0.8.
            out = {1.0 - color.GetComponent(0), overprint, false};
            return true;
        case CPDF_CST_DeviceCMYK:
            // A colour with any cyan, magenta or yellow is refused however dark it is; 0 0 0 0.6
            // gives k 0.6.
            if (color.GetComponent(0) > 0 || color.GetComponent(1) > 0 || color.GetComponent(2) > 0) return false;
            // In DeviceCMYK the zero components knock out what lies below unless overprint mode 1
            // is set, so the mode counts here and not for the other two spaces.
            out = {color.GetComponent(3), overprint, overprint && overprintMode == 1};
            return true;
        case CPDF_CST_Separation:
            if (space.GetSeparation().GetColorantName() != "Black") return false;
            // A Black separation addresses no other ink, so overprint alone has the effect that
            // CMYK reaches only with mode 1.
            out = {color.GetComponent(0), overprint, overprint};
            return true;
        default: return false;
    }
}

// Builds a path element with the geometry, marks and resources of from. Callers pass -1 as
// clipOperator for each part that has another part after it, so the path's own clip operator is
// handed on once, with the last one.
CPDE_Element MakePath(const CPDE_Element& from, int paintOperator, int clipOperator, const CPDF_GraphicsState& state) {
    return CPDE_Element::MakePath(paintOperator, clipOperator, from.AsPath()->GetPath(), state, from.Marks(),
                                  from.Resources());
}

// A copy of the string element with the render mode and, when given, state.
CPDE_Element StringCopy(const CPDE_Element& s, int mode, const CPDF_GraphicsState* state) {
    // Works on a clone, so the source string keeps its render mode and can still be split further
    // by the caller.
    CPDE_Element copy = s.Clone();
    CPDF_GraphicsState gs = state ? *state : copy.GraphicsState();
    gs.TextState().SetRenderMode(mode);
    copy.SetGraphicsState(gs);
    return copy;
}

int ModeOf(const CPDE_Element& s) { return s.GraphicsState().TextState().GetRenderMode(); }

void SetMode(CPDE_Element& s, int mode, const CPDF_GraphicsState* state) {
    CPDF_GraphicsState gs = state ? *state : s.GraphicsState();
    gs.TextState().SetRenderMode(mode);
    s.SetGraphicsState(gs);
}

// One Tj string per glyph of every unlabelled string.
std::vector<CPDE_Element> SplitGlyphs(const std::vector<CPDE_Element>& list) {
    std::vector<CPDE_Element> out;
    for (const CPDE_Element& sub : list) {
        if (sub.Type() != CPDE_TextStringType || TPDF_HasObjectMark(sub)) {
            out.push_back(sub);
            continue;
        }
        // Each glyph needs its own text matrix, because a string of its own no longer inherits the
        // advance of the glyphs before it. The iterator supplies that matrix with the spacings
        // already counted.
        const CPDF_TextString& text = sub.AsTextString()->TextString();
        for (CPDF_TextString::GlyphIterator it(text); it.HasGlyph(); it.Next()) {
            CPDF_GraphicsState state = sub.GraphicsState();
            state.TextState().SetTextMatrix(it.TextMatrix());
            GLOB_OperandStack operands;
            operands.PushString(it.CharCode());
            out.push_back(CPDE_Element::MakeTextString(CPDF_TextString(kTj, operands, state), sub.Marks(),
                                                       sub.Resources()));
        }
    }
    return out;
}

// Tolerance for comparing numbers, about 0.000015, so that rounding in the page content does not
// break a run.
const double kEps = 1.0 / 65535.0;

bool Near(double a, double b) { return std::fabs(a - b) <= kEps; }

// One run of glyphs that becomes one text string.
struct Run {
    // While this is false the entries are empty and the other fields are leftovers of the last
    // run, to be set again by the first glyph of the next one.
    bool open = false;
    std::vector<GLOB_Operand> entries;  // strings and numbers of a TJ array
    CPDF_GraphicsState state;
    CPDF_MarksList marks;
    CPDF_ResourcesDict resources;
    bool horizontal = true;
    double gapLimit = 0.0;
    GRPH_Matrix inverseFirst;
    // Where the next glyph would start if it followed without a gap, in the coordinates of the
    // text matrix.
    double expectedX = 0.0, expectedY = 0.0;
};

void EndRun(Run& run, std::vector<CPDE_Element>& out) {
    if (!run.open) return;
    run.open = false;
    GLOB_OperandStack operands;
    int code = kTj;
    // Glyphs without gaps have been merged into one string by AppendBytes and need only Tj. As
    // soon as a number stands between strings the run needs an array and TJ.
    if (run.entries.size() == 1 && run.entries[0].GetKind() == GLOB_Operand::KindString) {
        operands.Push(run.entries[0]);
    } else {
        GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
        GLOB_Object array = scratch.NewArray(static_cast<int>(run.entries.size()));
        for (std::size_t i = 0; i < run.entries.size(); ++i)
            array.PutAt(static_cast<int>(i), run.entries[i].ToObject(&scratch));
        operands.Push(GLOB_Operand(array));
        code = kTJ;
    }
    out.push_back(CPDE_Element::MakeTextString(CPDF_TextString(code, operands, run.state), run.marks, run.resources));
    run.entries.clear();
}

void AppendBytes(Run& run, const std::string& bytes) {
    // A number at the end means a gap was just recorded, so the bytes must start a new string
    // behind it. Otherwise they extend the last string, which keeps the array short and lets a run
    // without gaps end as Tj.
    if (run.entries.empty() || run.entries.back().GetKind() != GLOB_Operand::KindString)
        run.entries.push_back(GLOB_Operand::String(bytes));
    else run.entries.back() = GLOB_Operand::String(run.entries.back().GetText() + bytes);
}

}  // namespace

bool TPDF_SameTextAppearance(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) {
    const CPDF_TextState& x = a.TextState();
    const CPDF_TextState& y = b.TextState();
    // Only the linear part of the text matrices is compared, because strings of one run naturally
    // start at different positions; the caller tests the position glyph by glyph.
    if (!x.GetFont().IsSameFont(y.GetFont()) || !Near(x.GetFontSize(), y.GetFontSize()) ||
        !Near(x.GetCharSpacing(), y.GetCharSpacing()) || !Near(x.GetWordSpacing(), y.GetWordSpacing()) ||
        !Near(x.GetHorizontalScaling(), y.GetHorizontalScaling()) || !Near(x.GetRise(), y.GetRise()) ||
        !x.GetTextMatrix().EqualLinearPart(y.GetTextMatrix()) || x.GetRenderMode() != y.GetRenderMode())
        return false;
    const int mode = x.GetRenderMode();
    // Colours matter only for the sides the mode paints. Modes 3 and 7 paint neither, so strings
    // in those modes can join even when their colours differ.
    const bool fill = mode == 0 || mode == 4 || mode == 2 || mode == 6;
    const bool stroke = mode == 1 || mode == 5 || mode == 2 || mode == 6;
    if (fill && !iTPDF_SameColor(a.GetFillColorSpace(), a.GetFillColor(), b.GetFillColorSpace(), b.GetFillColor()))
        return false;
    if (stroke) {
        if (!iTPDF_SameColor(a.GetStrokeColorSpace(), a.GetStrokeColor(), b.GetStrokeColorSpace(), b.GetStrokeColor()) ||
            !Near(a.GetLineWidth(), b.GetLineWidth()) || !Near(a.GetFlatness(), b.GetFlatness()) ||
            a.GetStrokeAdjustment() != b.GetStrokeAdjustment() || a.GetLineCap() != b.GetLineCap() ||
            a.GetLineJoin() != b.GetLineJoin())
            return false;
        // The miter limit has an effect only with miter joins, which is join 0. The joins are
        // known to be equal at this point, so testing one of them is enough.
        if (a.GetLineJoin() == 0 && !Near(a.GetMiterLimit(), b.GetMiterLimit())) return false;
    }
    return true;
}

std::vector<CPDE_Element> TPDF_GroupTextRuns(bool words, const std::vector<CPDE_Element>& list) {
    std::vector<CPDE_Element> out;
    Run run;
    for (const CPDE_Element& sub : list) {
        if (sub.Type() != CPDE_TextStringType || TPDF_HasObjectMark(sub)) {
            EndRun(run, out);
            out.push_back(sub);
            continue;
        }
        const CPDF_TextString& text = sub.AsTextString()->TextString();
        const CPDF_GraphicsState& state = sub.GraphicsState();
        // The quote operators also move to a new line, so a string shown by one of them starts
        // afresh. A run otherwise stays open from one string to the next, which is how
        // neighbouring strings are joined.
        if (text.Code() == CPDF_Op_Quote || text.Code() == CPDF_Op_DoubleQuote ||
            (run.open && !TPDF_SameTextAppearance(run.state, state)))
            EndRun(run, out);
        const CPDF_TextState& ts = state.TextState();
        const CPDF_Font& font = ts.GetFont();
        for (CPDF_TextString::GlyphIterator it(text); it.HasGlyph(); it.Next()) {
            const GRPH_Matrix& tm = it.TextMatrix();
            const double px = tm.e, py = tm.f;
            bool joins = false;
            double along = 0.0;
            if (run.open) {
                // The offset from the expected position is taken back through the first glyph's
                // matrix. Along and across then hold for rotated or scaled text too, and along can
                // be compared with the font's box and written as a TJ number.
                double dx = px - run.expectedX, dy = py - run.expectedY;
                run.inverseFirst.TransformVector(dx, dy);
                along = run.horizontal ? dx : dy;
                const double across = run.horizontal ? dy : dx;
                // A glyph off the line or too far away, forwards or backwards, ends the run. In
                // words mode a space also ends it but then opens the next run, so "ab cd" becomes
                // "ab" and " cd".
                joins = std::fabs(across) <= kEps && std::fabs(along) <= run.gapLimit &&
                        !(words && font.IsSpaceGlyph(it.Glyph()));
                if (!joins) EndRun(run, out);
            }
            if (!joins) {
                run.open = true;
                run.state.Assign(state);
                // The run is shown from its first glyph, so it takes that glyph's matrix and not
                // that of the string, which may have begun in an earlier run.
                run.state.TextState().SetTextMatrix(tm);
                run.marks = sub.Marks();
                run.resources = sub.Resources();
                run.horizontal = font.IsHorizontal();
                const GRPH_Rect box = font.GetFontBBox();
                // The limit scales with the font's box: for a box 1.2 wide it is 0.3 in words mode
                // and 3.6 in lines mode.
                run.gapLimit = (run.horizontal ? box.x1 - box.x0 : box.y1 - box.y0) * (words ? 0.25 : 3.0);
                const GRPH_Matrix first = it.GlyphMatrix(false);
                // A matrix without an inverse, such as one with a zero scale, falls back to the
                // default matrix instead of being inverted.
                run.inverseFirst = first.IsInvertible() ? first.Invert() : GRPH_Matrix();
            } else if (std::fabs(along) > kEps) {
                // TJ numbers are thousandths and are subtracted from the position, so a gap of
                // 0.05 is written as -50. It must be pushed before the glyph's bytes.
                run.entries.push_back(GLOB_Operand(-along / 0.001));
            }
            AppendBytes(run, it.CharCode());
            // The glyph's own advance, as it is shown: the spacings count in
            // text space, not scaled by the font size.
            double ax = 0.0, ay = 0.0;
            it.AdvanceVector(ax, ay);
            run.expectedX = px + ax;
            run.expectedY = py + ay;
        }
    }
    EndRun(run, out);
    return out;
}

bool TPDF_FillAndStrokeAgree(const CPDF_GraphicsState& gs) {
    return gs.GetFillColorSpace().IsEqual(gs.GetStrokeColorSpace()) && gs.GetFillColor() == gs.GetStrokeColor() &&
           gs.GetFillOverprint() == gs.GetStrokeOverprint();
}

bool TPDF_SplitShadingBackground(bool stroke, CPDF_GraphicsState& g, CPDF_GraphicsState& b) {
    const CPDF_ColorSpace& space = stroke ? g.GetStrokeColorSpace() : g.GetFillColorSpace();
    const CPDF_Pattern& pattern = stroke ? g.GetStrokePattern() : g.GetFillPattern();
    // Pattern type 2 is a shading pattern; tiling patterns have no background and are left alone.
    // Neither state is touched on the paths that return false.
    if (space.GetType() != CPDF_CST_Pattern || pattern.IsNull() || pattern.GetPatternType() != 2) return false;
    const CPDF_ShadingPattern shadingPattern = pattern.GetShadingPattern();
    const CPDF_Shading shading = shadingPattern.GetShading();
    CPDF_Color background;
    if (shading.IsNull() || !shading.GetCore()->GetBackground(&background)) return false;

    // Both records: the graphics state and the text state.
    b.Assign(g);
    GRPH_Rect box;
    // The background is limited to the shading's box. The box is given in the pattern's space, so
    // it goes through the pattern matrix before it joins the clip paths of b, which can then
    // differ from those of g.
    if (shading.GetCore()->GetBBoxEntry(&box)) {
        CPDF_Path clip;
        clip.AddOperator(GRPH_OpRect, GRPH_Point(box.x0, box.y0), GRPH_Point(box.x1, box.y0),
                         GRPH_Point(box.x0, box.y1));
        clip.SetFillRule(1);
        clip.Transform(shadingPattern.GetMatrix());
        b.AddClipPath(clip);
    }
    GLOB_Doc doc = pattern.GetObject().GetDoc();
    // The background entry is taken out of copies, because the same pattern may be in use by other
    // elements that still need it.
    GLOB_Object patternCopy = doc.Copy(pattern.GetObject(), 0);
    GLOB_Object shadingCopy = doc.Copy(shading.GetObject(), 0);
    // Some shadings are streams, whose entries sit in the stream's dictionary and not in the
    // object itself.
    GLOB_Object shadingDict = shadingCopy.GetType() == 8 ? shadingCopy.GetStreamDict() : shadingCopy;
    if (shadingDict.Known("Background")) shadingDict.Remove("Background");
    patternCopy.PutKey("Shading", shadingCopy);
    const CPDF_Pattern withoutBackground(patternCopy);

    const CPDF_ColorSpace shadingSpace = shading.GetColorSpace();
    if (stroke) {
        b.SetStrokeColorSpace(shadingSpace);
        b.SetStrokeColor(background);
        g.SetStrokePattern(withoutBackground);
    } else {
        b.SetFillColorSpace(shadingSpace);
        b.SetFillColor(background);
        g.SetFillPattern(withoutBackground);
    }
    return true;
}

bool TPDF_UnifyBlackPaint(CPDF_GraphicsState& gs) {
    const CPDF_ColorSpace& fill = gs.GetFillColorSpace();
    const CPDF_ColorSpace& stroke = gs.GetStrokeColorSpace();
    // Two colours in the same device space differ as colours, and equal spaces need no unifying,
    // so both cases are left to the caller to split.
    if (fill.GetType() == stroke.GetType()) {
        const CPDF_ColorSpaceType t = fill.GetType();
        if (t == CPDF_CST_DeviceCMYK || t == CPDF_CST_DeviceGray || t == CPDF_CST_DeviceRGB || t == CPDF_CST_Null)
            return false;
        if (fill.IsEqual(stroke)) return false;
    }
    BlackLevel s, f;
    if (!BlackLevelOf(stroke, gs.GetStrokeColor(), gs.GetStrokeOverprint(), gs.GetOverprintMode(), s)) return false;
    if (!BlackLevelOf(fill, gs.GetFillColor(), gs.GetFillOverprint(), gs.GetOverprintMode(), f)) return false;
    // All three must match. Gray 0 and CMYK 0 0 0 1 without overprint both give k 1 and are
    // unified; with overprint and mode 1 the CMYK side alone spares the other inks, and they are
    // not.
    if (s.k != f.k || s.overprint != f.overprint || s.nonzeroOverprint != f.nonzeroOverprint) return false;
    const double cmyk[4] = {0.0, 0.0, 0.0, s.k};
    const CPDF_Color black(cmyk, 4);
    gs.SetFillColorSpace(CPDF_ColorSpace::DeviceCMYK());
    gs.SetFillColor(black);
    gs.SetStrokeColorSpace(CPDF_ColorSpace::DeviceCMYK());
    gs.SetStrokeColor(black);
    gs.SetFillOverprint(s.overprint);
    gs.SetStrokeOverprint(s.overprint);
    // Mode 1 is needed so that the zero cyan, magenta and yellow of the new colour do not knock
    // out what a Black separation would have left standing.
    gs.SetOverprintMode(s.nonzeroOverprint ? 1 : 0);
    return true;
}

TPDF_FlattenProcessor::TPDF_FlattenProcessor(int textGrouping) : m_textGrouping(textGrouping) {}

CPDE_ElementProcessorBase* TPDF_FlattenProcessor::Clone() const { return new TPDF_FlattenProcessor(m_textGrouping); }

void TPDF_FlattenProcessor::Path(CPDE_Element& element) {
    const CPDE_PathElement* path = element.AsPath();
    // A path with a blend code goes on as it is, neither split nor unified.
    if (path->RawBlendCode() != 0) {
        PassToNext(element);
        return;
    }
    const int op = path->PaintOperator();
    CPDF_GraphicsState g = element.GraphicsState();
    // The background's state is only ever assigned from g: sharing g's
    // records here costs nothing, where a default state would build a
    // whole new core for every path.
    CPDF_GraphicsState b = g;
    if (CPDF_IsFillOperator(op) && TPDF_SplitShadingBackground(false, g, b)) {
        // The background is passed on before the element so that the shading is painted over it.
        CPDE_Element background = MakePath(element, CPDF_FillOnlyOperator(op), -1, b);
        PassToNext(background);
        element.SetGraphicsState(g);
    }
    // The split assigns b from g again, so the colour and clip of a fill background do not carry
    // over to the stroke.
    if (CPDF_IsStrokeOperator(op) && TPDF_SplitShadingBackground(true, g, b)) {
        CPDE_Element background = MakePath(element, CPDF_StrokeOnlyOperator(op), -1, b);
        PassToNext(background);
        element.SetGraphicsState(g);
    }
    if (!(CPDF_IsFillOperator(op) && CPDF_IsStrokeOperator(op)) || TPDF_FillAndStrokeAgree(g)) {
        PassToNext(element);
        return;
    }
    if (TPDF_UnifyBlackPaint(g)) {
        element.SetGraphicsState(g);
        PassToNext(element);
        return;
    }
    CPDE_Element fill = MakePath(element, CPDF_FillOnlyOperator(op), -1, g);
    // The stroke comes last, as it lies over the fill, and it alone takes the clip operator: a
    // clip set with the fill would already cut the stroke.
    CPDE_Element strokePart = MakePath(element, CPDF_StrokeOnlyOperator(op), path->ClipOperator(), g);
    PassToNext(fill);
    PassToNext(strokePart);
}

void TPDF_FlattenProcessor::TextObject(CPDE_Element& element) {
    std::vector<CPDE_Element> work;
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) work.push_back(sub.Clone());
    // Regrouping runs before the strings are split by render mode, so it still sees neighbouring
    // strings side by side with their original modes.
    if (m_textGrouping == 3) work = SplitGlyphs(work);
    else if (m_textGrouping == 1 || m_textGrouping == 2) work = TPDF_GroupTextRuns(m_textGrouping == 2, work);

    std::vector<CPDE_Element> output, clips;
    // Wraps the collected strings in a text object, passes it on and empties the list for the next
    // one. An empty list passes nothing on.
    const auto emit = [this, &element](std::vector<CPDE_Element>& list, const CPDF_GraphicsState& state) {
        if (list.empty()) return;
        CPDE_Element object = CPDE_Element::MakeTextObject(list, state, element.Marks(), element.Resources());
        list.clear();
        PassToNext(object);
    };
    for (CPDE_Element& s : work) {
        if (s.Type() != CPDE_TextStringType) {
            output.push_back(s);
            continue;
        }
        int m = ModeOf(s);
        if (CPDF_RenderModeClips(m)) {
            // Clipping is split from painting: a string in mode 6 leaves a copy in mode 7 here and
            // goes on itself in mode 2.
            CPDE_Element clip = StringCopy(s, 7, nullptr);
            clip.SetMarks(element.Marks());
            clips.push_back(clip);
            m = CPDF_RenderModeWithoutClip(m);
            SetMode(s, m, nullptr);
        }
        for (const bool stroke : {false, true}) {
            const bool paints = stroke ? CPDF_RenderModeStrokes(m) : CPDF_RenderModeFills(m);
            CPDF_GraphicsState g = s.GraphicsState();
            CPDF_GraphicsState b = g;  // assigned from g before any use, as for paths
            if (!paints || !TPDF_SplitShadingBackground(stroke, g, b)) continue;
            const int copyMode = stroke ? CPDF_RenderModeWithoutFill(m) : CPDF_RenderModeWithoutStroke(m);
            CPDE_Element copy = StringCopy(s, copyMode, &b);
            // A clip path cannot change inside a text object. When the shading's box added one,
            // the strings so far are emitted first, then the background copy in an object of its
            // own, which keeps the painting order.
            if (!b.GetClipPathList().IsEqual(g.GetClipPathList(), 1.0 / 65535.0)) {
                emit(output, element.GraphicsState());
                output.push_back(copy);
                CPDF_GraphicsState clipped = element.GraphicsState();
                clipped.SetClipPathList(b.GetClipPathList());
                emit(output, clipped);
            } else {
                output.push_back(copy);
            }
            // From here the string carries the pattern without its background, so the second pass
            // and the code below start from that state.
            s.SetGraphicsState(g);
        }
        CPDF_GraphicsState g = s.GraphicsState();
        if (CPDF_RenderModeFills(m) && CPDF_RenderModeStrokes(m) && !TPDF_FillAndStrokeAgree(g)) {
            if (TPDF_UnifyBlackPaint(g)) {
                s.SetGraphicsState(g);
            } else {
                // In mode 2 with two different paints, this adds a copy in mode 0 and leaves the
                // string itself in mode 1, to be added after it.
                output.push_back(StringCopy(s, CPDF_RenderModeWithoutStroke(m), &g));
                m = CPDF_RenderModeWithoutFill(m);
                SetMode(s, m, &g);
            }
        }
        // Mode 3 paints nothing, so such a string is dropped. This is also where a string in mode
        // 7 ends once its clip copy has been taken.
        if (ModeOf(s) != 3) output.push_back(s);
    }
    // A text clip takes effect when its text object ends. The copies must therefore be in the last
    // object, or they would cut strings emitted after them.
    output.insert(output.end(), clips.begin(), clips.end());
    emit(output, element.GraphicsState());
}
