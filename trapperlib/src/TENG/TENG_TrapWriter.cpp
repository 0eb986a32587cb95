/*
 * Puts one decided trap into page content, in one of three ways picked by the colour's border
 * class, and then paints the extra images the colour lists. writrap first sizes the per-ink state
 * and renews the template's trap mark, because the elements written later take their marks from
 * the template. The painters hand elements to the writer and read its graphics state back into gs,
 * so the next fill starts from what the writer holds. WriterState stays with the context and lets
 * a plain trap reuse the last fill colour; painting through images clears that memory. The border
 * is registered last.
 */
#include "TENG/TENG_TrapWriter.h"

#include <cmath>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_PathList.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Object.h"
#include "REND/REND_OneBitBitmap.h"
#include "TENG/TENG_GrowMask.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Selection.h"
#include "TENG/iTENG_ProcessorCoreBase.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace TENG_TrapWriter_impl {

constexpr char kWriterSource[] = "TENG_TrapGen";
// One fill colour carries at most this many inks.
constexpr int kInksPerFill = 8;

// The per-ink state kept with the context from one trap to the next.
struct WriterState : TENG_WorkRecord {
    // Starts at -1 so that the first Size never matches, not even for a setup without inks.
    int n = -1;
    std::vector<float> previous;     // the last plain trap's tints, -1 for inks it did not use
    TENG_ColourEntries table;        // the colour handed to image painting
    // Per-ink factors handed to image painting beside the table; both are refilled for each image,
    // so nothing carries over from an earlier one.
    std::vector<double> weights;
    std::vector<std::string> names;  // the inks' names and process equivalents
    std::vector<CPDF_Color> cmyk;

    // Rebuilds the arrays when the ink count or the names differ from the last trap's. That also
    // clears the colour memory, since tints remembered by ink index mean nothing under another ink
    // setup.
    void Size(const TENG_Context& c) {
        const int count = c.ink_count > 0 ? c.ink_count : 0;
        if (count == n && names == c.ink_setup.colorantNames) return;
        n = count;
        const auto k = static_cast<std::size_t>(count);
        previous.assign(k, -1.0f);
        table.assign(k, TENG_InkValue{});
        weights.assign(k, 0.0);
        names = c.ink_setup.colorantNames;
        names.resize(k);
        cmyk.clear();
        const CPDF_Function identity = TENG_FunctionOf(GLOB_Object());
        for (std::size_t i = 0; i < k; ++i) {
            const auto& spaces = c.ink_setup.colorSpaces;
            const auto& colors = c.ink_setup.colors;
            // An ink without a colour space or colour still gets an entry, a zero colour of four
            // components, so that cmyk keeps the same indices as names.
            if (i >= spaces.size() || i >= colors.size() || spaces[i].IsNull()) {
                CPDF_Color none(4);
                none.SetZero();
                cmyk.push_back(none);
            } else if (spaces[i].GetType() == CPDF_CST_DeviceCMYK) {
                cmyk.push_back(colors[i]);
            } else {
                cmyk.push_back(CPDF_ColorUtils::ConvertToAlternate(colors[i], spaces[i], identity, identity));
            }
        }
    }
    // With -1 everywhere the reuse test in WritePlain fails for the next trap: a tint of 0.4 is
    // 1.4 away from -1, so a new fill colour is set.
    void ForgetColour() { std::fill(previous.begin(), previous.end(), -1.0f); }
};

WriterState& State(TENG_Context& c) { return work_record<WriterState>(c); }

// Sets the fill colour of the state to the tints of the listed inks, in a
// Separation or DeviceN space over them found in or added to the resources.
void SetFillFromInks(WriterState& s, const std::vector<int>& inks, const std::vector<float>& tints,
                     CPDF_ResourcesDict& resources, CPDF_GraphicsState& gs) {
    std::vector<std::string> names;
    std::vector<CPDF_Color> cmyk;
    std::vector<double> values;
    // The three lists are filled in step, so the components of the colour follow the order of the
    // names in the space. Each index must lie below the size set by Size, as nothing is checked
    // here.
    for (int i : inks) {
        const auto k = static_cast<std::size_t>(i);
        names.push_back(s.names[k]);
        cmyk.push_back(s.cmyk[k]);
        values.push_back(static_cast<double>(tints[k]));
    }
    const CPDF_ColorSpace space = iTENG_ProcessorCoreBase::CreateInkColorSpace(names, cmyk, resources);
    gs.SetFillColorSpace(space);
    gs.SetFillColor(CPDF_Color(values));
}

// The template filled with the outline and written.
void WriteTemplate(CPDE_Element& templ, const CPDF_Path& outline, const CPDF_GraphicsState& gs,
                   CPDE_ElementWriter& writer) {
    CPDE_PathElement* pe = templ.AsPath();
    if (!pe) {
        GLIB_Trace(GLIB_TRACE_ERROR, "writrap : THE TEMPLATE IS NO PATH ELEMENT", kWriterSource, __LINE__);
        return;
    }
    pe->SetPath(outline);
    pe->SetPaintOperator(CPDF_Op_f);
    pe->SetClipOperator(-1);
    templ.SetGraphicsState(gs);
    // The writer gets a clone. The template stays with the caller, which fills it again for the
    // next ink group or the next trap.
    CPDE_Element e = templ.Clone();
    writer.Write(e);
}

// Writes elements that image painting returned, with the trap's marks (and
// a clip list when given).
void WriteElements(TENG_ElementList& list, const CPDE_Element& templ, CPDE_ElementWriter& writer,
                   const CPDF_PathList* clips) {
    for (CPDE_Element& e : list) {
        if (e.IsEmpty()) continue;
        // Without a clip list the element keeps the clip it came with; with one, only the clip of
        // its own graphics state is replaced.
        if (clips) {
            CPDF_GraphicsState egs = e.GraphicsState();
            egs.SetClipPathList(*clips);
            e.SetGraphicsState(egs);
        }
        e.SetMarks(templ.Marks());
        writer.Write(e);
    }
}

// The processor of an image object and the offset of its placement; null
// when the object has none.
iTENG_ProcessorCoreBase* ImageCore(TENG_Context& c, int object, GRPH_Point& offset) {
    // The offset is zeroed before any check, so it is defined on failure too. The way leads from
    // the object to its placement, from there to the image record and its handle; an index out of
    // range or an empty handle at any step gives null.
    offset = GRPH_Point(0, 0);
    if (object <= 0 || object >= c.objects.count) return nullptr;
    const int p = c.Obj(object).image;
    if (p < 0 || p >= static_cast<int>(c.image_placements.size())) return nullptr;
    const TENG_ImagePlacement& pl = c.image_placements[static_cast<std::size_t>(p)];
    if (pl.record < 0 || pl.record >= static_cast<int>(c.image_records.size())) return nullptr;
    const TENG_ImageRecord& r = c.image_records[static_cast<std::size_t>(pl.record)];
    if (r.handle.IsEmpty()) return nullptr;
    offset = GRPH_Point(pl.dx, pl.dy);
    return r.handle.Get();
}

// The inks a plain trap paints. A trap adds ink to what lies below it: it
// names only the inks it puts ink on and overprints, so that every other ink
// below it stays. A trap that puts ink on no ink at all keeps inks away from
// the border (a keep-away trap): it names its inks at zero tint and knocks
// them out.
struct TrapInks {
    std::vector<int> inks;
    // Becomes the overprint setting of the fill: true keeps the other inks below, false knocks
    // them out.
    bool adds = false;
};

// Tints up to this value count as no ink, so a rounding remainder does not turn a keep-away trap
// into an ink trap.
constexpr float kNoInk = 1e-6f;

// For candidates 0, 1 and 2 with tints 0.3, 0 and 0.5 the result is inks 0 and 2 with adds true.
// If all three tints are 0, all three inks are named and adds is false.
TrapInks PaintedInks(const TENG_TrapColor& col, const std::vector<int>& candidates) {
    TrapInks out;
    for (int i : candidates)
        if (col.tints[static_cast<std::size_t>(i)] > kNoInk) out.inks.push_back(i);
    out.adds = !out.inks.empty();
    if (!out.adds) out.inks = candidates;
    return out;
}

// Fills the outline once when fewer than eight inks are painted, and in groups otherwise. Only the
// single fill can reuse the previous colour, because after a grouped trap gs holds just the last
// group's colour.
void WritePlain(WriterState& s, const TENG_TrapColor& col, CPDF_Path& outline, CPDE_Element& templ,
                CPDE_ElementWriter& writer, CPDF_GraphicsState& gs, bool first, CPDF_ResourcesDict& resources) {
    const int n = s.n;
    std::vector<int> used;
    for (int i = 0; i < n && i < static_cast<int>(col.used.size()); ++i)
        if (col.used[static_cast<std::size_t>(i)]) used.push_back(i);
    if (used.empty()) {
        // Nothing to paint: the colour memory no longer holds.
        s.ForgetColour();
        gs = writer.CurrentGraphicsState();
        return;
    }
    const TrapInks paint = PaintedInks(col, used);
    std::vector<char> painted(static_cast<std::size_t>(n), 0);
    for (int i : paint.inks) painted[static_cast<std::size_t>(i)] = 1;
    const int count = static_cast<int>(paint.inks.size());
    // An ink trap and a keep-away trap never share a colour: the first names
    // only tints above zero, the second only zero tints.
    bool reuse = false;
    // Reuse needs the same set of inks as well as equal tints. If the last trap had inks 0 and 1
    // at 0.4 and 0.2 and this one paints only ink 0 at 0.4, ink 1 is still remembered at 0.2 and
    // the test fails; otherwise the old colour would paint ink 1 too.
    if (!first && count < kInksPerFill) {
        reuse = true;
        for (int i = 0; i < n && reuse; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (painted[k])
                reuse = std::fabs(static_cast<double>(col.tints[k]) - static_cast<double>(s.previous[k])) < 1e-8;
            else
                reuse = s.previous[k] < -0.5f;
        }
    }
    if (!reuse) {
        // Grouped traps are remembered as well. They leave at least eight inks with a tint, so a
        // later trap with fewer inks cannot match them and take over the colour of a last group.
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            s.previous[k] = painted[k] ? col.tints[k] : -1.0f;
        }
        if (count < kInksPerFill) {
            SetFillFromInks(s, paint.inks, col.tints, resources, gs);
            gs.SetFillOverprint(paint.adds);
        }
    }
    if (count < kInksPerFill) {
        WriteTemplate(templ, outline, gs, writer);
        gs = writer.CurrentGraphicsState();
        return;
    }
    // Groups of at most eight inks. Every group after the first overprints,
    // so that it keeps the inks the earlier groups painted.
    std::vector<int> group;
    for (std::size_t g = 0; g < paint.inks.size(); ++g) {
        group.push_back(paint.inks[g]);
        if (static_cast<int>(group.size()) == kInksPerFill || g + 1 == paint.inks.size()) {
            SetFillFromInks(s, group, col.tints, resources, gs);
            // With ten keep-away inks the first group closes at g = 7, where 8 > 8 is false, and
            // knocks out; the second closes at g = 9, where 10 > 8 holds, and overprints. For an
            // ink trap both groups overprint.
            gs.SetFillOverprint(paint.adds || g + 1 > static_cast<std::size_t>(kInksPerFill));
            WriteTemplate(templ, outline, gs, writer);
            gs = writer.CurrentGraphicsState();
            group.clear();
        }
    }
}

void WriteOverImages(TENG_Context& c, WriterState& s, const TENG_TrapColor& col, double resolution, CPDF_Path& outline,
                     CPDE_Element& templ, CPDE_ElementWriter& writer, CPDF_GraphicsState& gs,
                     CPDF_ResourcesDict& resources) {
    const int n = s.n;
    s.ForgetColour();
    // An ink beyond the end of the image list counts as having no image, which is what 0 stands
    // for.
    auto imageOf = [&](int i) { return static_cast<std::size_t>(i) < col.image.size() ? col.image[static_cast<std::size_t>(i)] : 0; };
    if (col.image_inks > 0) {
        outline.SetFillRule(1);
        int painted = 0, resume = 0;
        // Each pass paints the inks that share one image. With images 5, 5, 7, 0 and image_inks 3,
        // the first pass selects inks 0 and 1 and sets resume to 2; the second selects ink 2 for
        // image 7, painted reaches 3 and the loop ends.
        while (painted < col.image_inks) {
            int at = -1;
            for (int i = resume; i < n; ++i)
                if (imageOf(i) != 0) {
                    at = i;
                    break;
                }
            // Fewer image inks were found than image_inks promises. Without the break painted
            // would never reach the count and the loop would not end.
            if (at < 0) {
                GLIB_Trace(GLIB_TRACE_ERROR, "writrap : SOMETHING WRONG WITH IMAGE SEPARATION COUNTING", kWriterSource,
                           __LINE__);
                break;
            }
            const int image = imageOf(at);
            int selected = 0;
            resume = n;
            for (int i = 0; i < n; ++i) {
                TENG_InkValue& e = s.table[static_cast<std::size_t>(i)];
                e.tint = static_cast<std::size_t>(i) < col.tints.size() ? col.tints[static_cast<std::size_t>(i)] : 0.0;
                e.role = 0;
                if (imageOf(i) == image) {
                    e.flags = TPDF_TrapInk::kInUse;
                    ++selected;
                } else {
                    e.flags = 0;
                    if (i > at && resume == n) resume = i;
                }
            }
            // Counted before the image is looked up, so inks whose image has no processor are
            // passed over and the loop still moves on.
            painted += selected;
            GRPH_Point offset;
            if (iTENG_ProcessorCoreBase* core = ImageCore(c, image, offset)) {
                TENG_ElementList list;
                core->WriteTrap(outline, offset, resolution, 2, s.table, nullptr, resources, list);
                WriteElements(list, templ, writer, nullptr);
            }
            gs = writer.CurrentGraphicsState();
        }
    }
    // The plain inks add their ink over what the images painted and what lies below.
    std::vector<int> plain;
    for (int i = 0; i < n && i < static_cast<int>(col.used.size()); ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Plain inks without tint are left out here, so unlike WritePlain this path makes no
        // keep-away fill.
        if (col.used[k] && imageOf(i) == 0 && col.tints[k] > kNoInk) plain.push_back(i);
    }
    if (!plain.empty()) {
        gs.SetCTM(GRPH_Matrix());
        // Ten inks give the ranges 0 to 8 and 8 to 10; the minimum keeps the last range inside the
        // list.
        for (std::size_t g = 0; g < plain.size(); g += kInksPerFill) {
            const std::vector<int> group(plain.begin() + static_cast<std::ptrdiff_t>(g),
                                         plain.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(plain.size(), g + kInksPerFill)));
            SetFillFromInks(s, group, col.tints, resources, gs);
            gs.SetFillOverprint(true);
            WriteTemplate(templ, outline, gs, writer);
            gs = writer.CurrentGraphicsState();
        }
    }
    gs = writer.CurrentGraphicsState();
}

// Paints the band through a bitmap made from the image's mask, not by filling the outline. For a
// choke the image is then painted again through its shrunk mask, even when no ink of the band is
// in use.
void WriteImageTrap(TENG_Context& c, WriterState& s, const TENG_TrapColor& col, double resolution, CPDF_Path& outline,
                    const CPDE_Element& templ, CPDE_ElementWriter& writer, CPDF_GraphicsState& gs,
                    CPDF_ResourcesDict& resources) {
    const int n = s.n;
    const bool choke = col.border_class == TENG_BC_ImageChoke;
    s.ForgetColour();
    // The outline is not painted here, but WriteExtraImages later gets the same path and so sees
    // this fill rule.
    outline.SetFillRule(1);
    const int object = col.image_object;
    GRPH_Point offset;
    iTENG_ProcessorCoreBase* core = ImageCore(c, object, offset);
    if (!core) {
        gs = writer.CurrentGraphicsState();
        return;
    }
    const REND_OneBitBitmap mask = core->GetMaskBitmap();
    if (mask.Width() <= 0 || mask.Height() <= 0) {
        gs = writer.CurrentGraphicsState();
        return;
    }
    // A negative margin shrinks the mask: a margin_x of 3 gives rx = 3 for a spread and -3 for a
    // choke.
    const int rx = choke ? -col.margin_x : col.margin_x, ry = choke ? -col.margin_y : col.margin_y;
    REND_OneBitBitmap ring;
    int mx = 0, my = 0;
    grow_mask_bitmap(ring, mask, rx, ry, mx, my, 1);
    // The trap stays inside the object's outline and what it shows.
    CPDF_PathList clips;
    CPDF_Path own;
    object_outline_to_path(c, object, own);
    own.SetFillRule(1);
    clips.Append(own);
    CPDF_Path visible;
    // The visible boundary is added only if it was found and is not empty; otherwise the object's
    // outline alone clips, since an empty clip path would let nothing through.
    if (TENG_VisBoundOfObjects(c, {c.Obj(object).id}, &visible) && !visible.IsEmpty()) {
        visible.SetFillRule(1);
        clips.Append(visible);
    }
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        TENG_InkValue& e = s.table[k];
        e.role = 0;
        const bool used = k < col.used.size() && col.used[k];
        if (!used) {
            e.flags = 0;
            e.tint = 0;
            s.weights[k] = 0;
            continue;
        }
        any = true;
        e.flags = TPDF_TrapInk::kInUse;
        const bool fromImage = col.image_inks > 0 && k < col.image.size() && col.image[k] != 0;
        // An ink supplied by the image gets tint 0 and weight 1 in a spread, but tint 0 and weight
        // 0 in a choke. A plain ink at 0.3 gets tint 0.3 and weight 1 in both.
        e.tint = fromImage ? 0.0 : col.tints[k];
        s.weights[k] = choke && fromImage ? 0.0 : 1.0;
    }
    if (any) {
        const CPDF_Color weights(s.weights);
        TENG_ElementList list;
        core->WriteBitmapTrap(ring, offset, resolution, GRPH_Point(mx, my), s.table, &weights, resources, list);
        WriteElements(list, templ, writer, &clips);
        gs = writer.CurrentGraphicsState();
    }
    if (choke) {
        // The image itself, through its shrunk mask.
        REND_OneBitBitmap shrunk;
        int sx = 0, sy = 0;
        grow_mask_bitmap(shrunk, mask, rx, ry, sx, sy, 0);
        CPDE_Element image;
        core->MakeMaskedElement(shrunk, offset, resources, image);
        if (!image.IsEmpty()) {
            CPDF_GraphicsState egs = image.GraphicsState();
            egs.SetClipPathList(clips);
            // The repainted image takes its overprint setting from bit 4 of the object's flags,
            // not from the trap.
            egs.SetFillOverprint((c.Obj(object).flags & 4) != 0);
            image.SetGraphicsState(egs);
            image.SetMarks(templ.Marks());
            writer.Write(image);
        }
    }
    gs = writer.CurrentGraphicsState();
}

void WriteExtraImages(TENG_Context& c, WriterState& s, const TENG_TrapColor& col, double resolution,
                      CPDF_Path& outline, const CPDE_Element& templ, CPDE_ElementWriter& writer,
                      CPDF_GraphicsState& gs, CPDF_ResourcesDict& resources) {
    const int n = s.n;
    gs.SetCTM(GRPH_Matrix());
    // Image elements come between this trap and the next, so the last plain colour may not be
    // reused. Without extra images the memory stays, which is what lets a run of plain traps share
    // one colour.
    if (col.extra_count > 0) s.ForgetColour();
    for (int x = 0; x < col.extra_count && x < 20; ++x) {
        // The tints lie in rows of col.n values, one row per image: with col.n = 4, ink 1 of image
        // 2 is at index 9. The test i < col.n below keeps a larger ink count from reading into the
        // next row.
        const std::size_t base = static_cast<std::size_t>(x) * static_cast<std::size_t>(col.n);
        bool any = false;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const float t = base + k < col.extra_tints.size() && i < col.n ? col.extra_tints[base + k] : -1.0f;
            TENG_InkValue& e = s.table[k];
            e.role = 0;
            // Below -0.5 the image leaves the ink alone. From 1.5 up the ink is in use with tint 0
            // and weight 0; between them the value is the tint, with weight 1.
            if (t >= -0.5f) {
                any = true;
                e.flags = TPDF_TrapInk::kInUse;
                e.tint = t >= 1.5f ? 0.0 : t;
                s.weights[k] = t >= 1.5f ? 0.0 : 1.0;
            } else {
                e.flags = 0;
                e.tint = 0;
                s.weights[k] = 0;
            }
        }
        if (!any) continue;
        GRPH_Point offset;
        iTENG_ProcessorCoreBase* core = ImageCore(c, col.extra[x], offset);
        if (!core) continue;
        const CPDF_Color weights(s.weights);
        TENG_ElementList list;
        core->WriteTrap(outline, offset, resolution, 0, s.table, &weights, resources, list);
        WriteElements(list, templ, writer, nullptr);
        gs = writer.CurrentGraphicsState();
    }
    gs.SetCTM(GRPH_Matrix());
}

}  // namespace TENG_TrapWriter_impl

using namespace TENG_TrapWriter_impl;

void writrap(TENG_Context& c, const TPDF_TrapRecord& record, const TENG_TrapColor& col, double resolution,
             CPDF_Path& outline, const TENG_TrapOutput& output, bool first) {
    CPDE_Element& templ = output.templ;
    CPDE_ElementWriter& writer = output.writer;
    CPDF_GraphicsState& gs = output.gs;
    WriterState& s = State(c);
    // Must run before any painter, as they index the per-ink arrays up to s.n.
    s.Size(c);
    // The same template serves trap after trap, so the old mark has to go before the new one is
    // written, or the next elements would carry both.
    TPDF_RemoveTrapMarks(templ);
    TPDF_WriteTrapMark(record, templ);
    CPDF_ResourcesDict resources = writer.GetElementContext();
    switch (col.border_class) {
        case TENG_BC_Colour:
            WritePlain(s, col, outline, templ, writer, gs, first, resources);
            break;
        case TENG_BC_OverImage:
            WriteOverImages(c, s, col, resolution, outline, templ, writer, gs, resources);
            break;
        case TENG_BC_ImageSpread:
        case TENG_BC_ImageChoke:
            WriteImageTrap(c, s, col, resolution, outline, templ, writer, gs, resources);
            break;
        default:
            gs = writer.CurrentGraphicsState();
            break;
    }
    WriteExtraImages(c, s, col, resolution, outline, templ, writer, gs, resources);
    // Reached for every border class, also when the painters returned early and wrote nothing.
    c.trap_ids.add1(record.boundary, side_sign(record.direction));
}
