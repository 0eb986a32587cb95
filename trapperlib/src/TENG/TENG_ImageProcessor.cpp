/*
 * Brings images, image masks and shadings into the engine as outlined objects, each tied to a
 * processor core that answers for its inks. In a spath set the first nclip spaths are the clip
 * operand and the rest are the object's own outline, so the steps append after nclip and failed
 * ones cut back to it. The input functions prepare that set, insert the object, then register its
 * core under the new object's index; average tints follow last. The scratch sets passed along may
 * be overwritten at any step, and some functions swap set and scratch roles instead of copying.
 */
#include "TENG/TENG_ImageInput.h"

#include <algorithm>
#include <cstring>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_InlineImageElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_PatternBase.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GRPH/GRPH_Rect.h"
#include "SSHD/SSHD_ShadingAsPath.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BlendInput.h"
#include "TENG/TENG_Colours.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Input.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/iTENG_ImageProcessorCore.h"
#include "TENG/iTENG_MaskProcessorCore.h"
#include "TENG/iTENG_ShadingProcessorCore.h"
#if __has_include("TENG/TENG_Bitmap.h")
#include "TENG/TENG_Bitmap.h"
#define TENG_HAVE_BITMAP_TRACER 1
#endif

namespace {
constexpr char kImageInputSource[] = "TENG_Input";

// The colour of one object, one entry per ink.
TENG_ColourEntries RoadInks(int n) {
    // A negative count would wrap to a huge size in the cast, so it is held at 0. Entries start
    // with tint 0, the paints-this-ink flag set and mode 0.
    return TENG_ColourEntries(static_cast<std::size_t>(std::max(n, 0)), TENG_InkValue{0.0, 1, 0});
}

// The ink setup's resolution wins when it is positive; zero or less falls back to the context's
// own value.
double ImageDpi(const TENG_Context& c) {
    return c.ink_setup.imageResolution > 0 ? c.ink_setup.imageResolution : c.image_resolution;
}

// The object set back to its clip operand, kept in w.
void BackToClip(TENG_SpathSet& o, const TENG_SpathSet& w, bool hadClip) {
    // Reset is followed by putting tol and dot_len back, because later tracing and conversion into
    // the same set measure against them. w must hold the copy taken before the failed attempt.
    const double tol = o.tol, dot = o.dot_len;
    o.Reset();
    o.tol = tol;
    o.dot_len = dot;
    if (hadClip) {
        copy_spaths(o, w, 0, -1);
        o.nclip = o.nspaths;
    }
}

// Drops the object's own spaths and keeps the clip ones. Segments lie in spath order, so the first
// own spath's first_seg is the new segment count: with nclip 2 and spath 2 starting at segment 9,
// segments 0 to 8 stay.
void CutToClip(TENG_SpathSet& t) {
    if (t.nspaths <= t.nclip) return;
    const int first = t.nclip;
    const int segs = first < t.nspaths ? t.Spath(first).first_seg : t.segs.count;
    t.nspaths = t.nclip;
    t.spaths.count = t.nclip;
    t.segs.count = segs;
}

// Without the tracer header this returns false, so mask_outline ends with the image's rectangle
// rather than a traced shape.
bool TraceBitmap(const GLOB_StreamData& stream, int w, int h, const CPDF_ImageParams& params, const GRPH_Matrix& m,
                 int budget, TENG_SpathSet& o) {
#ifdef TENG_HAVE_BITMAP_TRACER
    return bitmap_to_spaths(stream, w, h, params, m, budget, o);
#else
    (void)stream, (void)w, (void)h, (void)params, (void)m, (void)budget, (void)o;
    return false;
#endif
}

void SmoothBitmap(TENG_SpathSet& o, TENG_SpathSet& w1, TENG_SpathSet& w2) {
#ifdef TENG_HAVE_BITMAP_TRACER
    smooth_bitmap_spaths(o, o.tol, w1, w2);
#else
    (void)o, (void)w1, (void)w2;
#endif
}

}  // namespace

TENG_ImageProcessor::TENG_ImageProcessor(iTENG_ProcessorCoreBase* core) : m_core(core) {}

// An empty handle matches another empty one but no filled one. Equal pointers settle the question
// before the cores have to compare themselves.
bool TENG_ImageProcessor::Matches(const TENG_ImageProcessor& other) const {
    if (!m_core || !other.m_core) return !m_core && !other.m_core;
    return m_core == other.m_core || other.m_core->IsSameAs(*m_core);
}

TENG_ImageProcessor make_processor_core(const TENG_Context& c, const CPDE_Element& e) {
    const TENG_InkSetup& s = c.ink_setup;
    if (const CPDE_ShadingElement* sh = e.AsShading()) {
        CPDF_GraphicsState gs = e.GraphicsState();
        // The state is detached before its CTM is made identity, so that the element keeps its own
        // CTM. The shading core receives that real CTM as a separate argument, read from the
        // element again below.
        gs.MakeUnique();
        gs.SetCTM(GRPH_Matrix());
        if (IsShadingSupported(sh->GetShading()))
            return TENG_ImageProcessor(new iTENG_ShadingProcessorCore(s.colorantNames, s.colorSpaces, s.colors,
                                                                      sh->GetShading(), gs,
                                                                      e.GraphicsState().GetCTM(), ImageDpi(c)));
        return TENG_ImageProcessor(new iTENG_ImageProcessorCore(s.colorantNames, s.colorSpaces, s.colors, e, ImageDpi(c)));
    }
    if (IsMaskedImage(e))
        return TENG_ImageProcessor(new iTENG_MaskProcessorCore(s.colorantNames, s.colorSpaces, s.colors, e, ImageDpi(c)));
    return TENG_ImageProcessor(new iTENG_ImageProcessorCore(s.colorantNames, s.colorSpaces, s.colors, e, ImageDpi(c)));
}

TENG_ImageProcessor make_mask_core_pair(const TENG_Context& c, const CPDE_Element& e, const CPDE_Element& e2) {
    const TENG_InkSetup& s = c.ink_setup;
    return TENG_ImageProcessor(
        new iTENG_MaskProcessorCore(s.colorantNames, s.colorSpaces, s.colors, e, e2, ImageDpi(c)));
}

// Serves shadings that come from a pattern and so have no page element whose state could be used:
// the graphics state is built here from the overprint flag and the clips.
TENG_ImageProcessor make_shading_core(const TENG_Context& c, const CPDF_Shading& shading, const GRPH_Matrix& matrix,
                                      bool overprint, const CPDF_PathList& clips) {
    const TENG_InkSetup& s = c.ink_setup;
    CPDF_GraphicsState gs;
    gs.SetFlatness(1.0);
    gs.SetFillOverprint(overprint);
    gs.SetClipPathList(clips);
    if (IsShadingSupported(shading))
        return TENG_ImageProcessor(
            new iTENG_ShadingProcessorCore(s.colorantNames, s.colorSpaces, s.colors, shading, gs, matrix, ImageDpi(c)));
    return TENG_ImageProcessor(
        new iTENG_ImageProcessorCore(s.colorantNames, s.colorSpaces, s.colors, shading, gs, matrix, ImageDpi(c)));
}

// Appends the outline of an image mask, or of the separate mask image of a masked image, to the
// clip in o. Returns 0 when there is no bitmap mask to trace; otherwise 1, with how telling a
// traced outline (1) from the unit square under ctm (2).
int mask_outline(const CPDE_Element& e, const GRPH_Matrix& ctm, TENG_SpathSet& o, TENG_BmpBailOut& record, int& how,
                 TENG_SpathSet& w1, TENG_SpathSet& w2) {
    // The clip is saved in w1 before tracing, since a failed trace can leave partial spaths in o
    // that must be thrown away.
    const bool hadClip = o.nclip > 0;
    if (hadClip) {
        w1.Reset();
        copy_spaths(w1, o, 0, o.nclip);
    }
    GLOB_StreamData stream;
    CPDF_ImageParams params;
    if (const CPDE_ImageXObjectElement* x = e.AsImageXObject()) {
        const CPDF_Image image = x->XObject();
        const CPDF_ImageMaskKind kind = image.GetMaskKind();
        if (kind == CPDF_IMK_MaskByColor) return 0;
        // A mask by position is a second image with its own size and parameters, so those are
        // traced, not the ones of the painted image.
        const CPDF_Image source = kind == CPDF_IMK_MaskByPosition ? image.GetMaskImage() : image;
        stream = source.GetStream();
        params = source.GetParams();
    } else if (const CPDE_InlineImageElement* in = e.AsInlineImage()) {
        stream = in->GetStreamData();
        params = in->GetParams();
    } else {
        return 0;
    }
    how = 1;
    auto fallback = [&](bool cut) {
        ++record.fallback_count;
        // The cut is needed after a tracing attempt. When bitmap_mode forbids tracing, o still
        // holds just what the caller passed in.
        if (cut) BackToClip(o, w1, hadClip);
        add_unit_square_spath(o, ctm);
        how = 2;
        return 1;
    };
    if (record.bitmap_mode == 2) return fallback(false);
    o.bailout = &record;
    bool traced = false;
    try {
        traced = TraceBitmap(stream, params.GetWidth(), params.GetHeight(), params, ctm,
                             record.bitmap_mode == 1 ? record.tracing_budget : 0, o);
    } catch (const GLIB_Exception& ex) {
        // This one code is passed on to the caller; other tracing errors turn into the rectangle.
        // The bailout pointer is cleared first, so that o does not keep pointing at the record.
        if (ex.GetCode() == 1206003) {
            o.bailout = nullptr;
            throw;
        }
        traced = false;
    }
    o.bailout = nullptr;
    // A finished trace is also discarded when budget_start reports true, so both cases go back to
    // the saved clip and take the rectangle.
    if (!traced || budget_start(record)) return fallback(true);
    // Smoothing gets w1 as work space and may destroy the saved clip, so it has to come after the
    // last possible fallback.
    SmoothBitmap(o, w1, w2);
    return 1;
}

int input_mask(const TENG_InputElements& elements, TENG_SpathSet& o, TENG_Descriptor& desc, TENG_Context& c,
               const TENG_ObjectInput& input, TENG_SpathSet& k, TENG_SpathSet& w1) {
    const CPDE_Element& e = elements.element;
    const CPDE_Element* e2 = elements.paint;
    // The colour comes from the separate paint element if there is one, else from the mask's own
    // fill colour.
    const CPDF_GraphicsState& col = e2 ? e2->GraphicsState() : e.GraphicsState();
    int a = -1, b = -1;
    // 0x40 marks an outline that is a mere rectangle. It gets flags 0 and 1, the same pair
    // insert_processed_object uses when it replaces an outline by its rectangle.
    if (desc.words[1] & 0x40) {
        do_clock(c.bailout);
        a = 0;
        b = 1;
    }
    if (col.GetFillColorSpace().GetType() != CPDF_CST_Pattern) {
        desc.words[0] = 0;
        o.bailout = &c.bailout;
        // Success is judged by the object count, because insertion can end without a new object.
        const int before = c.objects.count;
        insert_processed_object(elements, o, desc, {a, b, 1, 1}, c, input, k);
        o.bailout = nullptr;
        do_clock(c.bailout);
        return c.objects.count > before ? 1 : 0;
    }
    const CPDF_Pattern& pattern = col.GetFillPattern();
    if (!pattern.IsNull() && pattern.GetPatternType() == 2)
        return shading_pattern_paint(elements, o, desc, false, c, input, k, w1);
    GLIB_Trace(GLIB_TRACE_WARNING, "Ignoring mask filled with a tiling pattern that could not be flattened and trapped.",
               kImageInputSource, __LINE__);
    return 0;
}

int input_image(const TENG_InputElements& elements, TENG_SpathSet& o, TENG_Descriptor& desc, TENG_Context& c,
                const TENG_ObjectInput& input, TENG_SpathSet& k, TENG_SpathSet& w1, TENG_SpathSet& w2) {
    const CPDE_Element& e = elements.element;
    const GRPH_Matrix ctm = e.GraphicsState().GetCTM();
    int how = 0;
    bool masked = false;
    if (const CPDE_ImageXObjectElement* x = e.AsImageXObject()) {
        const CPDF_ImageMaskKind kind = x->XObject().GetMaskKind();
        if (kind == CPDF_IMK_MaskByColor) return 0;
        if (kind == CPDF_IMK_MaskByPosition) {
            if (!mask_outline(e, ctm, o, c.bailout, how, w1, w2)) return 0;
            masked = true;
        }
    }
    TENG_SpathSet* set = &o;
    TENG_SpathSet* scratch = &k;
    if (masked) {
        o.bailout = &c.bailout;
        // With a clip in front of the mask outline the two are first combined into w1. From then
        // on w1 is the working set, and o, no longer needed, becomes the scratch.
        if (o.nclip > 0 && o.nclip < o.nspaths) {
            w1.Reset();
            const int ok = simplify_path(o, w1, 0, 0, 1, 1, nullptr, 1);
            o.bailout = nullptr;
            if (!ok) return 0;
            set = &w1;
            scratch = &o;
        }
        o.bailout = nullptr;
        // 0x10 records a traced mask outline, 0x40 one replaced by its rectangle.
        desc.words[1] |= how == 1 ? 0x10 : 0x40;
    }
    // The image's own outline is its unit square under the CTM, and everything before it acts as
    // clip. With 5 spaths from clip and mask, the square becomes the sixth and nclip ends at 5.
    // When how is 2, mask_outline has already added the square.
    set->nclip = set->nspaths;
    desc.words[0] = 4;
    if (how != 2) add_unit_square_spath(*set, ctm);
    set->nclip = set->nspaths - 1;
    return insert_processed_object(elements, *set, desc, {0, 1, 1, 1}, c, input, *scratch);
}

// Makes the core, inserts the outline and links the two. Returns 1 and raises z when an object was
// added, else 0. If the time budget expires during insertion, it calls itself once more with the
// outline replaced by a rectangle.
int insert_processed_object(const TENG_InputElements& elements, TENG_SpathSet& o, const TENG_Descriptor& desc,
                            const TENG_OutlineRules& rules, TENG_Context& c, const TENG_ObjectInput& input,
                            TENG_SpathSet& scratch) {
    const CPDE_Element& e = elements.element;
    const CPDE_Element* e2 = elements.paint;
    const int a = rules.clip_flag, b = rules.own_flag, clipRule = rules.clip_rule, ownRule = rules.own_rule;
    const int id = input.id;
    int& z = input.z;
    float* tints = input.tints;
    unsigned char* presence = input.presence;
    const int n = c.ink_count;
    TENG_ColourEntries inks = RoadInks(n);
    const GRPH_Matrix matrix = e.GraphicsState().GetCTM();
    // A mask painted by another image needs both elements in one core; in the other cases the
    // first element alone decides the kind of core.
    TENG_ImageProcessor handle =
        e2 && e2->AsImage() ? make_mask_core_pair(c, e, *e2) : make_processor_core(c, e);
    // Insertion already needs to know which inks the object paints, so they are asked for before
    // it; the average tints replace these values further down.
    handle->GetInks(inks);
    int notAll = 0;
    colour_entries_to_inks(inks, n, tints, presence, notAll, nullptr, nullptr);
    const int before = c.objects.count;
    const bool enabled = c.bailout.enabled != 0;
    if (enabled) o.bailout = &c.bailout;
    insert_object(o, c, {a, b, clipRule, ownRule}, {id, desc, z, nullptr, notAll ? presence : nullptr});
    if (enabled) {
        o.bailout = nullptr;
        // The clip spaths survive through scratch while o is emptied, and the square is then added
        // as the one spath after nclip.
        if (c.bailout.expired) {
            // Too complex in the time left: the object becomes its rectangle.
            scratch.Reset();
            copy_spaths(scratch, o, 0, o.nclip);
            const double tol = o.tol, dot = o.dot_len;
            o.Reset();
            o.tol = tol;
            o.dot_len = dot;
            copy_spaths(o, scratch, 0, -1);
            o.nclip = o.nspaths;
            // The square is placed by the matrix in the bailout record, not by the element's CTM,
            // so that record must describe this object before the call.
            const double* m = c.bailout.image_matrix;
            add_unit_square_spath(o, GRPH_Matrix(m[0], m[1], m[2], m[3], m[4], m[5]));
            TENG_Descriptor d2 = desc;
            // The traced flag gives way to the rectangle flag: 0x13 becomes 0x43. The caller's
            // descriptor stays unchanged because a copy is edited.
            d2.words[1] = ((d2.words[1] & ~0x10) | 0x40) & 0xFFFF;
            do_clock(c.bailout);
            c.bailout.expired = 0;
            // The nested call builds its own core, so this one is let go first and the two are not
            // held at once.
            handle.Release();
            return insert_processed_object(elements, o, d2, {std::max(a, 0), 1, clipRule, 1}, c, input, scratch);
        }
        do_clock(c.bailout);
    }
    if (c.objects.count <= before) return 0;
    ++z;
    const int object = c.objects.count - 1;
    register_processor(handle, matrix, c, object);
    const TENG_ImageRecord& rec = c.image_records[static_cast<std::size_t>(
        c.image_placements[static_cast<std::size_t>(c.Obj(object).image)].record)];
    // The core is taken from the record because registration may have matched an earlier object's
    // core; the one made here is then dropped with the local handle.
    rec.handle->GetAverageInks(inks);
    colour_entries_to_inks(inks, n, tints, presence, notAll, nullptr, nullptr);
    set_object_tints(c, object, n, tints, notAll ? presence : nullptr);
    return 1;
}

// The first matching record wins; index is left as it was when none matches.
bool find_processor(const TENG_ImageProcessor& handle, const std::vector<TENG_ImageRecord>& records, int& index) {
    for (std::size_t i = 0; i < records.size(); ++i)
        if (records[i].handle.Matches(handle)) {
            index = static_cast<int>(i);
            return true;
        }
    return false;
}

void register_processor(const TENG_ImageProcessor& handle, const GRPH_Matrix& matrix, TENG_Context& c, int object) {
    TENG_ImagePlacement p;
    int index = -1;
    if (find_processor(handle, c.image_records, index)) {
        const TENG_ImageRecord& r = c.image_records[static_cast<std::size_t>(index)];
        // A shared record keeps the matrix of the object that created it, and later ones store
        // just their shift. If the first has e 100 and f 50 and the next e 340 and f 50, the
        // placement gets dx 240 and dy 0.
        p = {index, matrix.e - r.matrix[4], matrix.f - r.matrix[5]};
    } else {
        TENG_ImageRecord r;
        r.handle = handle;
        const double m[6] = {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f};
        std::memcpy(r.matrix, m, sizeof m);
        c.image_records.push_back(r);
        p = {static_cast<std::int32_t>(c.image_records.size() - 1), 0, 0};
    }
    c.image_placements.push_back(p);
    c.Obj(object).image = static_cast<std::int32_t>(c.image_placements.size() - 1);
}

void pattern_overprint(const CPDF_Pattern& pattern, bool fill, int& given, bool& value) {
    given = 0;
    value = false;
    if (pattern.IsNull() || pattern.GetPatternType() != 2) return;
    const CPDF_ShadingPattern sp = pattern.GetShadingPattern();
    if (!sp.HasExtGState()) return;
    // An ExtGState counts as given even without an overprint key; the value is then false and the
    // caller does not look at the graphics state's overprint.
    given = 1;
    const GLOB_Object gs = sp.GetExtGState();
    GLOB_Object v;
    // A fill takes "op" first and falls back to "OP"; a stroke reads just "OP". A fill with "op"
    // false and "OP" true therefore yields false.
    if (fill && gs.Lookup("op", v) && v.GetType() == GLOB_TypeBoolean)
        value = v.GetBoolean();
    else if (gs.Lookup("OP", v) && v.GetType() == GLOB_TypeBoolean)
        value = v.GetBoolean();
}

int shading_pattern_paint(const TENG_InputElements& elements, TENG_SpathSet& t, TENG_Descriptor& desc, bool stroked,
                          TENG_Context& c, const TENG_ObjectInput& input, TENG_SpathSet& s, TENG_SpathSet& w1) {
    const CPDE_Element& e = elements.element;
    const CPDE_Element* e2 = elements.paint;
    const CPDF_GraphicsState& col = e2 ? e2->GraphicsState() : e.GraphicsState();
    const int n = t.nclip;
    TENG_SpathSet* region = &t;
    TENG_SpathSet* scratch = &s;
    if (n > 0) {
        // A set holding nothing beyond its clip has no painted shape, so there is nothing to fill
        // with the shading.
        if (n >= t.nspaths) return 0;
        s.Reset();
        if (c.bailout.enabled) t.bailout = &c.bailout;
        const int ok = simplify_path(t, s, 0, 0, 1, 1, nullptr, 1);
        t.bailout = nullptr;
        if (!ok) return 0;
        // Clip and shape do not overlap: nothing is left to paint, and this counts as handled.
        if (s.nspaths == 0) return 1;
        region = &s;
        scratch = &t;
    }
    // The painted shape itself now becomes the clip, and the shading's area will be appended
    // behind it as the object's outline.
    region->nclip = region->nspaths;
    const CPDF_Pattern& pattern = stroked ? col.GetStrokePattern() : col.GetFillPattern();
    if (pattern.IsNull() || pattern.GetPatternType() != 2) return 0;
    const CPDF_ShadingPattern sp = pattern.GetShadingPattern();
    const CPDF_Shading shading = sp.GetShading();
    int given = 0;
    bool overprint = false;
    pattern_overprint(pattern, !stroked, given, overprint);
    if (!given) overprint = stroked ? col.GetStrokeOverprint() : col.GetFillOverprint();
    const GRPH_Matrix matrix = sp.GetMatrix();
    if (desc.words[1] & 0x40) {
        // For a mask reduced to its rectangle the shading supplies the outline, but the core is
        // still made from the elements, so the mask's content keeps deciding the colours.
        int own = 0;
        if (!shading_outline(shading, matrix, *region, *scratch, w1, own)) return 0;
        return insert_processed_object(elements, *region, desc, {0, own, 1, 1}, c, input, *scratch);
    }
    return input_shading({shading, overprint, matrix}, *region, desc, c, input, *scratch, w1);
}

int input_shading(const TENG_ShadingPaint& paint, TENG_SpathSet& t, TENG_Descriptor& desc, TENG_Context& c,
                  const TENG_ObjectInput& input, TENG_SpathSet& s, TENG_SpathSet& w1) {
    const CPDF_Shading& shading = paint.shading;
    const bool overprint = paint.overprint;
    const GRPH_Matrix& matrix = paint.matrix;
    const int id = input.id;
    int& z = input.z;
    float* tints = input.tints;
    unsigned char* presence = input.presence;
    const int n = c.ink_count;
    TENG_ColourEntries inks = RoadInks(n);
    CPDF_PathList clips;
    // The clips are read before shading_outline, which works on the same set. Open spaths are
    // skipped, and without a usable clip path the page box stands in.
    if (t.nclip > 0) {
        CPDF_Path path;
        for (int k = 0; k < t.nclip; ++k)
            if (!t.Head(k).open) spath_to_path(t, k, path);
        if (path.GetOperatorCount() > 0) {
            path.SetFillRule(1);
            clips.Append(path);
        }
    }
    if (clips.Count() == 0) {
        const double* b = c.page_box;
        clips.Append(TENG_RectPath(b[0], b[1], b[2], b[3]));
    }
    TENG_ImageProcessor handle = make_shading_core(c, shading, matrix, overprint, clips);
    int own = 0;
    // Failure to find the area is the one case that returns 0; an insertion that adds no object
    // still returns 1, unlike in insert_processed_object.
    if (!shading_outline(shading, matrix, t, s, w1, own)) return 0;
    handle->GetInks(inks);
    int notAll = 0;
    colour_entries_to_inks(inks, n, tints, presence, notAll, nullptr, nullptr);
    desc.words[0] = 2;
    const int before = c.objects.count;
    insert_object(t, c, {0, own, 1, 1}, {id, desc, z, nullptr, notAll ? presence : nullptr});
    if (c.objects.count <= before) return 1;
    ++z;
    const int object = c.objects.count - 1;
    register_processor(handle, matrix, c, object);
    handle->GetAverageInks(inks);
    colour_entries_to_inks(inks, n, tints, presence, notAll, nullptr, nullptr);
    set_object_tints(c, object, n, tints, notAll ? presence : nullptr);
    return 1;
}

// Appends the shading's area to t, leaving own at 1 if the outline still needs simplifying by the
// insertion and 0 if that was done here. On failure t is cut back to its clip.
int shading_outline(const CPDF_Shading& shading, const GRPH_Matrix& matrix, TENG_SpathSet& t, TENG_SpathSet& s,
                    TENG_SpathSet& w1, int& own) {
    GRPH_Rect box = shading.GetBBox();
    box.Transform(matrix);
    // Limiting the area to the bounds of the spaths already in t avoids outlining parts of the
    // shading outside them.
    if (t.nspaths > 0) {
        TENG_Box b;
        spaths_bounds(t, 0, -1, b, 1);
        box.Intersect(GRPH_Rect(b.xmin, b.ymin, b.xmax, b.ymax));
    }
    try {
        CPDF_Path path = SSHD_ShadingAsPath(shading, matrix, box, 1.0);
        path.MakeUnique();
        path.SetFillRule(1);
        int rule = 0;
        if (path.GetOperatorCount() > 0 && path_to_spaths(path, GRPH_Matrix(), 1.0, t.tol, t, rule)) {
            drop_small_spaths(t, 6, 2 * t.tol, 0.5 * t.tol);
            // The limit counts new spaths alone: with 12 clip spaths, 62 in total gives 50 and
            // passes, while 63 gives 51 and goes through batch_simplify.
            if (t.nspaths - t.nclip <= 50) {
                own = 1;
                return 1;
            }
            if (batch_simplify(t, s, w1, 100)) {
                own = 0;
                return 1;
            }
        }
    } catch (const GLIB_Exception& ex) {
        if (ex.GetCode() == 1206003) throw;
        GLIB_Trace(GLIB_TRACE_ERROR, "  shading_outline: THE SHADING'S AREA CAN NOT BE FOUND", kImageInputSource,
                   __LINE__);
    }
    CutToClip(t);
    return 0;
}

REND_OneBitBitmap processor_mask_bitmap(const TENG_ImageRecord& record) { return record.handle->GetMaskBitmap(); }

namespace {
// A blend rendered into an image: the image gets a core, registered for the
// blend's object with the image's CTM, and the core's average gives the tints.
bool BlendImageCore(TENG_Context& c, int object, const CPDE_Element& image, float* tints, unsigned char* presence) {
    // The object must already exist in the context. Both early returns come before registration,
    // so a refused image leaves no record or placement behind.
    if (image.IsEmpty() || !image.AsImage()) return false;
    TENG_ImageProcessor handle = make_processor_core(c, image);
    if (handle.IsEmpty()) return false;
    register_processor(handle, image.GraphicsState().GetCTM(), c, object);
    TENG_ColourEntries inks = RoadInks(c.ink_count);
    handle->GetAverageInks(inks);
    int notAll = 0;
    colour_entries_to_inks(inks, c.ink_count, tints, presence, notAll, nullptr, nullptr);
    return true;
}

// The constant exists for its initialiser, which installs the hook during static initialisation,
// before normal calls reach the blend code.
const bool kBlendHookInstalled = [] {
    TENG_BlendImageProcessor() = &BlendImageCore;
    return true;
}();
}  // namespace

bool TENG_BlendImageCoreInstalled() { return kBlendHookInstalled && TENG_BlendImageProcessor() == &BlendImageCore; }
