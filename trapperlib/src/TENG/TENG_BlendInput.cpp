/*
 * Collects the elements of a colour blend one call at a time and turns them into a single painted
 * object. The first call fixes the clip and tolerances; it and later calls append their outlines
 * as labelled stripes, with tints and colours recorded alongside. The closing call merges the
 * stripes into one outline, inserts it as an object and, if the stripe colours differ, renders
 * them to an image for it. The state sits in a record kept with the context, so one context can
 * have only one blend open. The context's blend_state steers it: 0 is no blend, 1 an open one,
 * negative a failed one.
 */
#include "TENG/TENG_BlendInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Rend.h"
#include "TENG/TENG_Smooth.h"
#include "TENG/iTENG_BlendElementColor.h"
#include "TPDF/TPDF_EngineRecords.h"

namespace {
constexpr char kBlendSource[] = "TENG_Input";

void BlendTrace(const char* text, int line) { GLIB_Trace(GLIB_TRACE_ERROR, text, kBlendSource, line); }

// The collection state of the one blend open at a time on a context, and what
// the last finished blend rendered; kept with the context.
struct BlendCollection : TENG_WorkRecord {
    // Holds the clip spaths first, then the stripes in order of arrival, so the indices in the
    // stripe records count the clip spaths too.
    std::unique_ptr<TENG_SpathSet> acc;
    int clipCount = 0;
    // The enlarged bounding rectangle of the clip, not the clip outline itself. It and clipBox
    // have meaning only while hasClip is true.
    std::unique_ptr<TENG_SpathSet> clip;
    TENG_Box clipBox{0, 0, 0, 0};
    bool hasClip = false;
    std::vector<TENG_BlendStripe> stripes;
    // One flat list with ink_count values per stripe: with 4 inks, the tints of stripe 2 are at 8
    // to 11.
    std::vector<float> stripeTints;
    iTENG_BlendColorList colours;
    // Label for the next stripe, counted from 0. It goes up only after a stripe is appended, so a
    // label equals that stripe's index in the records.
    int counter = 0;
    TENG_SmoothParams smoothing{0, 0, 0};
    TENG_LastBlend last;

    BlendCollection() : acc(std::make_unique<TENG_SpathSet>()), clip(std::make_unique<TENG_SpathSet>()) {
        acc->Init({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        clip->Init({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
};

BlendCollection& Blend(TENG_Context& c) { return work_record<BlendCollection>(c); }

void CopyTolerances(const TENG_Geometry& from, TENG_SpathSet& to) {
    to.tol = from.tol;
    to.dot_len = from.dot_len;
    to.same_side_tol = from.same_side_tol;
    to.opposite_side_tol = from.opposite_side_tol;
}

// Appends the own spaths of `from` (after its clip) to the accumulator as
// stripe `group`; returns the index of the first one appended.
int AppendStripe(BlendCollection& b, const TENG_SpathSet& from, int first) {
    const int start = b.acc->nspaths;
    copy_spaths(*b.acc, from, first, -1);
    for (int s = start; s < b.acc->nspaths; ++s) b.acc->Spath(s).group = b.counter;
    return start;
}

// Keeps stripes, stripeTints and colours in step, one entry or tint block per call. Null tints are
// stored as zeros so that the blocks keep their length.
void AddStripeRecord(BlendCollection& b, int count, int first, int inkCount, const float* tints,
                     const CPDF_ColorSpace& space, const CPDF_Color& colour, bool opmOne, bool overprint) {
    b.stripes.push_back(TENG_BlendStripe{count, first});
    for (int i = 0; i < inkCount; ++i) b.stripeTints.push_back(tints ? tints[i] : 0.0f);
    b.colours.Append(iTENG_BlendElementColor(inkCount, tints, colour, space, opmOne, overprint));
}

// Ends the blend: the collection is emptied and the blend uses one paint
// position. 0 when the blend had failed, else 1.
int CloseBlend(TENG_Context& c, int& z) {
    // The record of the last rendered blend is left alone, so it can still be read after the blend
    // has closed.
    BlendCollection& b = Blend(c);
    b.acc->Init({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.acc->nclip = 0;
    b.clip->Init({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.clip->nclip = 0;
    b.clipCount = 0;
    b.hasClip = false;
    b.counter = 0;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<TENG_BlendStripe>().swap(b.stripes);
    std::vector<float>().swap(b.stripeTints);
    b.colours.Clear();
    ++z;
    // The state must be read before it is set back to 0, or every blend would report failure.
    const int result = c.blend_state < 1 ? 0 : 1;
    c.blend_state = 0;
    return result;
}

// Cuts the own spaths of `set` from `first` on to the blend clip; false on failure.
bool CutToBlendClip(BlendCollection& b, TENG_SpathSet& set) { return clip_spaths_to_box(set, *b.clip, &b.clipBox); }

// Compares every colour with the first one only. A missing component counts as 0, so (0.5) and
// (0.5, 0) are equal; differences up to 1e-6 are ignored.
bool ColoursDiffer(const std::vector<CPDF_Color>& colours) {
    if (colours.size() < 2) return false;
    const CPDF_Color& f = colours[0];
    for (std::size_t i = 1; i < colours.size(); ++i) {
        const int n = std::max(f.NumComponents(), colours[i].NumComponents());
        for (int k = 0; k < n; ++k) {
            const double a = k < f.NumComponents() ? f.GetComponent(k) : 0.0;
            const double v = k < colours[i].NumComponents() ? colours[i].GetComponent(k) : 0.0;
            if (std::fabs(a - v) > 1e-6) return true;
        }
    }
    return false;
}

void SetSideTolerances(TENG_SpathSet& s, double same, double opposite) {
    s.same_side_tol = same;
    s.opposite_side_tol = opposite;
}

// Builds the final object from the collected stripes. The previous content of O is discarded and
// W1 to W3 serve as scratch, so the last element must already be in the accumulator. Every exit
// goes through CloseBlend, which advances z even when nothing was inserted.
int Finish(int k, TENG_SpathSet& O, TENG_Context& c, const TENG_ObjectInput& input, double x, const TENG_InkSetup& inks,
           const TENG_WorkSets& W) {
    const int id = input.id;
    int& z = input.z;
    const float* tints = input.tints;
    const unsigned char* presence = input.presence;
    BlendCollection& b = Blend(c);
    TENG_SpathSet& W1 = *W.w[0];
    TENG_SpathSet& W2 = *W.w[1];
    TENG_SpathSet& W3 = *W.w[2];
    (void)k;
    // All stripes with their labels, under the first element's clip.
    O.Reset();
    copy_spaths(O, *b.acc, 0, -1);
    // The labels are set again index by index, which works because O was emptied and so has the
    // same order as the accumulator.
    for (int s = 0; s < O.nspaths; ++s) O.Spath(s).group = b.acc->Spath(s).group;
    O.nclip = b.clipCount;
    // Merge the stripes with tight side tolerances.
    const double saved[3][2] = {{O.same_side_tol, O.opposite_side_tol},
                                {W1.same_side_tol, W1.opposite_side_tol},
                                {W2.same_side_tol, W2.opposite_side_tol}};
    for (TENG_SpathSet* s : {&O, &W1, &W2}) SetSideTolerances(*s, 0.001, 0.001);
    const TENG_Smoothing smoothing{b.smoothing, smooth_spaths};
    int merged = group_simplify(O, W1, W2, 1, 1, 20, &smoothing);
    // Second attempt, made only when the grouped merge returned 0.
    if (!merged) merged = simplify_incr2(O, W1, W2, W3, 2, 1, 3, &smoothing);
    // Restored before the result is checked, so the failure exit also leaves the sets with their
    // own tolerances.
    SetSideTolerances(O, saved[0][0], saved[0][1]);
    SetSideTolerances(W1, saved[1][0], saved[1][1]);
    SetSideTolerances(W2, saved[2][0], saved[2][1]);
    if (!merged) {
        BlendTrace(" SIMPLIFICATION ERROR IN BLEND", __LINE__);
        c.blend_state = -2;
        return CloseBlend(c, z);
    }
    // Thin the merged outline and make it simple again.
    W2.Reset();
    smooth_spaths(O, W2, b.clipCount, -1, 2, b.smoothing);
    O.Reset();
    if (!simplify_path(W2, O, 0, 1, 1, 1, nullptr, 1)) {
        BlendTrace(" SIMPLIFICATION ERROR IN BLEND", __LINE__);
        c.blend_state = -2;
        return CloseBlend(c, z);
    }
    // Erode: stripes slightly apart leave no seams in the outline.
    if (x > 1e-20 && !offset_outline(O, 0, -x, W)) {
        BlendTrace(" EROSION FAILED IN BLEND", __LINE__);
        c.blend_state = -1;
        return CloseBlend(c, z);
    }
    // The outline is parked in W1 while O is rebuilt with the clip in front, since nclip counts
    // leading spaths: 1 clip spath and 3 outline spaths give 4 spaths with nclip 1.
    W1.Reset();
    copy_spaths(W1, O, 0, -1);
    O.Reset();
    copy_spaths(O, *b.acc, 0, b.clipCount);
    O.nclip = b.clipCount;
    copy_spaths(O, W1, 0, -1);

    const CPDF_ColorSpace space = blend_color_space(b.colours, inks);
    // Without a usable colour space no object is inserted, but the state is still 1, so the call
    // returns 1.
    if (space.IsNull()) return CloseBlend(c, z);
    const std::vector<CPDF_Color> colours = blend_element_colors(b.colours);
    const int n = static_cast<int>(b.stripes.size());
    TENG_Descriptor desc{};
    desc.words[5] = -10;
    SetSideTolerances(O, 1.0, 1.0);
    const int before = c.objects.count;
    // Stripes of one colour need no image; the merged outline goes in as a plain object.
    if (!ColoursDiffer(colours)) {
        desc.words[0] = 0;
        insert_object(O, c, {-1, -1, 1, 1}, {id, desc, z, tints, presence});
        return CloseBlend(c, z);
    }
    desc.words[0] = 3;
    insert_object(O, c, {-1, -1, 1, 1}, {id, desc, z, tints, presence});
    // An unchanged count means the insertion added no object, so there is nothing to attach an
    // image to.
    if (c.objects.count > before) {
        const int object = c.objects.count - 1;
        CPDE_Element image;
        double covered = 0;
        b.acc->nclip = b.clipCount;
        // Renders from the accumulator, not from O, because the stripe records index the unmerged
        // spaths there.
        render_blend(c, object, {n, *b.acc, b.stripes.data()}, {space, colours}, {c.image_resolution, 15.0}, *b.clip,
                     b.clipBox, {image, covered});
        CPDF_GraphicsState gs = image.GraphicsState();
        // The graphics state is made unique first so that the overprint change stays with this
        // image.
        gs.MakeUnique();
        gs.SetFillOverprint(presence != nullptr);
        image.SetGraphicsState(gs);
        TENG_LastBlend& last = b.last;
        last.object = object;
        last.stripes = n;
        last.covered = covered;
        last.image = image;
        last.space = space;
        // The object's colour: the image's average inks over the covered part.
        std::vector<float> avg(static_cast<std::size_t>(std::max(0, c.ink_count)), 0.0f);
        std::vector<unsigned char> pres(avg.size(), 1);
        if (TENG_BlendImageHook hook = TENG_BlendImageProcessor()) {
            if (hook(c, object, image, avg.data(), pres.data())) {
                // Scales the averages from the whole image to its covered part, capped at 1: 0.3
                // with half covered becomes 0.6. With nothing covered the values stay as they are,
                // which avoids dividing by zero.
                for (float& t : avg) t = covered > 0 ? std::min(1.0f, static_cast<float>(t / covered)) : t;
                set_object_tints(c, object, c.ink_count, avg.data(), presence ? pres.data() : nullptr);
            }
        }
    }
    return CloseBlend(c, z);
}
}  // namespace

// Returned by reference so that a caller can install a hook by assignment. There is one hook for
// all contexts; while it is null, the object keeps the tints it was inserted with.
TENG_BlendImageHook& TENG_BlendImageProcessor() {
    static TENG_BlendImageHook hook = nullptr;
    return hook;
}

const TENG_LastBlend& TENG_LastRenderedBlend(TENG_Context& c) { return Blend(c).last; }

// Unlike closing a blend, this also forgets the last rendered one, and it leaves blend_state and
// the paint position untouched.
void TENG_ResetBlendInput(TENG_Context& c) {
    BlendCollection& b = Blend(c);
    b.acc->Init({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.clip->Init({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.clipCount = 0;
    b.hasClip = false;
    b.counter = 0;
    b.stripes.clear();
    b.stripeTints.clear();
    b.colours.Clear();
    b.last = TENG_LastBlend();
}

// Needs at least one clip spath, as the bounds are taken over spaths 0 to nclip - 1.
void blend_clip_box(const TENG_SpathSet& set, double margin, TENG_SpathSet& rect, TENG_Box& box) {
    spaths_bounds(set, 0, set.nclip - 1, box, 0);
    box.xmin -= margin;
    box.xmax += margin;
    box.ymin -= margin;
    box.ymax += margin;
    rect.Init({5, 100, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0});
    add_box_spath(box, rect);
    CopyTolerances(set, rect);
}

// Takes one element of a blend: k 1 adds to an open blend, k 2 marks the last element. Returns 0
// on failure, else 1. O is working storage and may come back cut or rebuilt.
int input_blend(int k, TENG_SpathSet& O, TENG_Context& c, const TENG_ObjectInput& input, double x,
                const TENG_InkSetup& inks, const TENG_BlendColour& paint, const TENG_WorkSets& W) {
    int& z = input.z;
    const float* tints = input.tints;
    const CPDF_ColorSpace& spaceIn = paint.space;
    const CPDF_Color& colourIn = paint.colour;
    const bool opmOne = paint.opm_one, overprint = paint.overprint;
    BlendCollection& b = Blend(c);
    CPDF_ColorSpace space = spaceIn;
    CPDF_Color colour = colourIn;
    // Indexed colours are replaced by their base space colour, so stripes are recorded and
    // compared by real components and not by palette index. The index is rounded, so 2.6 looks up
    // entry 3; a colour without components uses entry 0.
    if (space.GetType() == CPDF_CST_Indexed) {
        CPDF_ColorSpace base;
        bool ok = false;
        try {
            const CPDF_IndexedColorSpace indexed = space.GetIndexed();
            ok = indexed.GetBaseSpace(&base) && !base.IsNull();
            if (ok) {
                const int index = colour.NumComponents() > 0 ? static_cast<int>(std::lround(colour.GetComponent(0))) : 0;
                colour = indexed.LookupColor(index);
                space = base;
            }
        } catch (const GLIB_Exception& e) {
            // This one code is passed on to the caller; other library exceptions mark the blend as
            // failed.
            if (e.GetCode() == 1206003) throw;
            ok = false;
        }
        if (!ok) {
            BlendTrace("BLEND: BAS COLOUR SPACE", __LINE__);
            c.blend_state = -1;
            return 0;
        }
    }
    const int inkCount = c.ink_count;
    TENG_SpathSet& W1 = *W.w[0];

    // After a failure further elements are dropped until the last one closes the blend and returns
    // 0.
    if (c.blend_state < 0) {
        if (k == 2) return CloseBlend(c, z);
        return 0;
    }
    if (c.blend_state == 0) {
        b.acc->Init({100, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0});
        CopyTolerances(O, *b.acc);
        b.stripes.clear();
        b.stripes.reserve(100);
        b.stripeTints.clear();
        b.colours.Clear();
        b.counter = 0;
        const double d = c.tol;
        // All three scale with the context tolerance: 0.1 gives 0.0001, 0.025 and 0.05.
        b.smoothing = {0.001 * d, 0.25 * d, 0.5 * d};
        b.clipCount = O.nclip;
        b.hasClip = false;
        if (O.nclip >= 1) {
            // Only the clip of the opening element is kept; it applies to the entire blend.
            copy_spaths(*b.acc, O, 0, O.nclip);
            const double r = c.image_resolution > 0 ? c.image_resolution : 100.0;
            // The margin depends on the resolution: 2.64 at 100, which is also the fallback, and
            // 2.88 at 300.
            blend_clip_box(O, 3.0 - 0.5 * 72.0 / r, *b.clip, b.clipBox);
            b.hasClip = true;
        }
        b.acc->nclip = b.clipCount;
        if (O.nspaths > O.nclip) {
            const TENG_SpathSet* own = &O;
            int first = O.nclip;
            if (b.hasClip) {
                W1.Reset();
                copy_spaths(W1, O, O.nclip, -1);
                if (!CutToBlendClip(b, W1)) {
                    BlendTrace(" BLEND ELEMENT CLIPPING FAILED", __LINE__);
                    c.blend_state = -2;
                    return 0;
                }
                own = &W1;
                first = 0;
                // An opening element lying wholly outside the clip still opens the blend, just
                // without a stripe.
                if (W1.nspaths == 0) {
                    c.blend_state = 1;
                    return 1;
                }
            }
            const int start = AppendStripe(b, *own, first);
            ++b.counter;
            AddStripeRecord(b, b.acc->nspaths - start, start, inkCount, tints, space, colour, opmOne, overprint);
        }
        c.blend_state = 1;
        if (k == 2) {
            // A last element that opens a blend is its first stripe; the blend
            // ends only with a later last element.
        }
        return 1;
    }

    // A further element of the open blend.
    if (O.nspaths > 0) {
        if (b.hasClip && !CutToBlendClip(b, O)) {
            BlendTrace(" BLEND ELEMENT CLIPPING FAILED", __LINE__);
            c.blend_state = -2;
            if (k == 2) return CloseBlend(c, z);
            return 0;
        }
        if (O.nspaths > 0) {
            // Copies from index 0, so a further element must come without clip spaths of its own;
            // they would become part of the stripe.
            const int start = AppendStripe(b, O, 0);
            ++b.counter;
            AddStripeRecord(b, b.acc->nspaths - start, start, inkCount, tints, space, colour, opmOne, overprint);
        }
    }
    if (k == 1) return 1;
    // No element left anything inside the clip, so the blend ends without an object and still
    // returns 1.
    if (b.stripes.empty()) return CloseBlend(c, z);
    return Finish(k, O, c, input, x, inks, W);
}
