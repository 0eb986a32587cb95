/*
 * Reduces each marked element of a page to one display-list record: an element class, a draw type
 * found from its marks, and one RGB colour. The element callbacks work out the colour, either by
 * converting the paint of the graphics state or by averaging samples, and write it through the
 * list under the element's object id. The list member is a copy that shares its record table with
 * the caller's list, so the results show up there. Paths that form a group are summed across
 * several callbacks and stored at the last one, so elements must arrive in page order. Each
 * callback ends by handing its element to the next processor.
 */
#include "MNTF/MNTF_ElementPropertyCollector.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_JPXHeader.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_PathList.h"
#include "FILT/FILT_AverageCalculator.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_FilterPipe.h"
#include "FILT/FILT_SubSampler.h"
#include "FILT/FILT_TableMapper.h"
#include "FILT/FILT_To8BitFilter.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamReadState.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "REND/REND_FullColorBitmap.h"
#include "SSHD/SSHD_ShadingAsImage.h"
#include "TPDF/TPDF_ElementTypes.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {

CPDF_Color CollectorBlack() {
    const double rgb[3] = {0, 0, 0};
    return CPDF_Color(rgb);
}

// Brings a converted colour to exactly three components: three or more give the first three, a
// single one is repeated as a grey, and none or two give black.
CPDF_Color CollectorRGBOf(const CPDF_Color& converted) {
    double rgb[3] = {0, 0, 0};
    if (converted.NumComponents() >= 3)
        for (int i = 0; i < 3; ++i) rgb[i] = converted.GetComponent(i);
    else if (converted.NumComponents() == 1)
        rgb[0] = rgb[1] = rgb[2] = converted.GetComponent(0);
    return CPDF_Color(rgb);
}

// Feeds the decoded stream through the pipe, dropping its output; stops at
// the end of the data, also when the data ends early.
void DrainSamplesThrough(const GLOB_StreamData& data, FILT_Filter& pipe) {
    // The read state is opened here and closed on both ways out, after the loop and in the catch
    // block, so a filter that throws does not leave the stream open.
    GLOB_StreamReadState state = data.OpenRead(0);
    try {
        FILT_FilterBuffer* window = &data.Read(state);
        FILT_FilterBuffer produced(16384);
        for (;;) {
            // A new window is fetched only once the present one is used up; bytes a filter has not
            // taken yet stay in front of it for the next round.
            if (window->DataAvailable() == 0 && !window->IsEndOfData()) window = &data.Read(state);
            const unsigned before = window->DataAvailable();
            produced.Reset();
            pipe.ProcessBytes(*window, produced);
            if (produced.IsEndOfData()) break;
            // The way out when the pipe does not signal its own end: the data is over, this round
            // gave no output and took no byte, so another round would change nothing. Without this
            // test, data that ends in the middle of a sample could loop forever.
            if (produced.DataAvailable() == 0 && window->IsEndOfData() && window->DataAvailable() == before) break;
        }
    } catch (...) {
        data.CloseRead(state);
        throw;
    }
    data.CloseRead(state);
}

// One pixel stands for 8 units, rounded up: an extent of 100 gives 12.5 and so 13 pixels. The
// result stays within 1 and 4096, and the upper bound is applied before the cast so that a huge
// extent still fits 32 bits.
std::uint32_t ShadingPixels(double extent) {
    const double pixels = std::ceil(extent * 0.125);
    return pixels < 1 ? 1u : static_cast<std::uint32_t>(std::min(pixels, 4096.0));
}

}  // namespace

// A Pattern colour is read as components of the underlying space, which is what an uncoloured
// pattern carries. Black is returned when there is no such space, when it is a Pattern again, or
// when the colour has too few components for it, since the conversion would then lack values.
CPDF_Color MNTF_PaintColorToRGB(const CPDF_Color& color, const CPDF_ColorSpace& space) {
    if (space.GetType() == CPDF_CST_Pattern) {
        const CPDF_ColorSpace base = space.GetBaseSpace();
        if (base.GetType() == CPDF_CST_Null || base.GetType() == CPDF_CST_Pattern ||
            color.NumComponents() < base.NumComponents())
            return CollectorBlack();
        return CollectorRGBOf(CPDF_ColorUtils::ConvertToRGB(color, base));
    }
    if (space.GetType() == CPDF_CST_Null) return CollectorBlack();
    return CollectorRGBOf(CPDF_ColorUtils::ConvertToRGB(color, space));
}

// Builds a pipe of up to four filters (widen to 8 bits, look up indices, thin out, average),
// drains the stream through it and converts the averaged sample once at the end. The order
// matters: the later filters work on whole bytes in the sample space. Parameters it cannot handle
// give black.
CPDF_Color MNTF_ImageAverageColor(const GLOB_StreamData& data, const CPDF_ImageParams& params) {
    const int width = params.GetWidth(), height = params.GetHeight();
    const int bits = params.GetBitsPerComponent();
    CPDF_ColorSpace space = params.GetColorSpace();
    if (width <= 0 || height <= 0 || space.GetType() == CPDF_CST_Null || space.GetType() == CPDF_CST_Pattern)
        return CollectorBlack();
    const bool indexed = space.GetType() == CPDF_CST_Indexed;
    // The samples the average is taken of, and the space they are in.
    const CPDF_ColorSpace sampleSpace = indexed ? space.GetBaseSpace() : space;
    const int components = sampleSpace.NumComponents();
    if (components <= 0 || components > 32) return CollectorBlack();
    // An Indexed image stores one index a pixel, whatever its base space; the count of base
    // components applies only behind the lookup filter.
    const int perPixel = indexed ? 1 : components;

    if (CPDF_JPXHeader::IsJPX(data)) {
        // JPEG 2000 data is not decoded here: a middle tone stands for it.
        CPDF_Color middle(components);
        for (int i = 0; i < components; ++i) middle.SetComponent(i, 0.5);
        return CollectorRGBOf(CPDF_ColorUtils::ConvertToRGB(middle, sampleSpace));
    }
    auto pipe = std::make_unique<FILT_FilterPipe>();
    if (bits != 8) {
        if (bits != 1 && bits != 2 && bits != 4 && bits != 12) return CollectorBlack();
        auto* widen = new FILT_To8BitFilter();
        // The length of a row is given in samples, not pixels, as packed rows start on a byte
        // boundary: 10 RGB pixels are 30 samples.
        widen->SetFormat(width * perPixel, bits, false);
        pipe->AddLast(widen);
    }
    if (indexed) {
        const CPDF_DecodeArray decode = params.GetDecodeArray();
        pipe->AddLast(space.GetIndexed().CreateLookupFilter(decode.NumPairs() > 0 ? &decode : nullptr));
    }
    // The product is taken in 64 bits because two large sides overflow an int. Rounding the steps
    // up keeps them at 1 or more: 1000 by 30 pixels gives steps of 50 and 2, which leaves about 20
    // by 15 samples.
    if (static_cast<long long>(width) * height > 400)
        pipe->AddLast(new FILT_SubSampler(width, height, components, (width + 19) / 20, (height + 19) / 20));
    // Nothing here deletes the filters, which are handed to the pipe; the averages are read
    // through this pointer while the pipe is still in scope.
    auto* average = new FILT_AverageCalculator(components);
    pipe->AddLast(average);
    DrainSamplesThrough(data, *pipe);
    // Without a single byte there is no average to take, as with an empty stream.
    if (average->GetByteTotal() == 0) return CollectorBlack();

    CPDF_Color sample(components);
    // Byte averages become components from 0 to 1: an average of 127.5 gives 0.5.
    for (int i = 0; i < components; ++i) sample.SetComponent(i, average->GetAverage(i) / 255.0);
    return CollectorRGBOf(CPDF_ColorUtils::ConvertToRGB(sample, sampleSpace));
}

// ---------------------------------------------------------------------------

MNTF_ElementPropertyCollector::MNTF_ElementPropertyCollector(const CPDF_Page& page, const CPDF_Doc& mergedDocument,
                                                             const MNTF_DisplayList& list)
    : m_page(page.GetObject()), m_list(list) {
    // The membership ids are looked up once for the page, so finding an element's draw type later
    // only means comparing its marks with them.
    m_membershipIds = MNTF_PageMembershipIds(MNTF_MergeLayers(mergedDocument), page, false);
}

int MNTF_ElementPropertyCollector::DrawTypeOf(const CPDE_Element& element) const {
    return MNTF_DrawTypeFromMarks(m_membershipIds, element.Marks());
}

void MNTF_ElementPropertyCollector::StoreEntry(const CPDE_Element& element, const CPDF_Color& rgb) {
    const std::int32_t id = TPDF_GetObjectID(element);
    m_list.SetEntry(id, MNTF_ObjectEntry(TPDF_ElementClassOf(element), DrawTypeOf(element), rgb));
}

// Closes a group of paths: stores the mean of the collected colours under this element's id with
// element type 5, then clears sum and count so that the next group starts from zero. A count of
// zero gives black instead of a division by zero.
void MNTF_ElementPropertyCollector::StoreAverage(const CPDE_Element& element, std::array<double, 3>& sum,
                                                 std::int32_t& count) {
    double rgb[3] = {0, 0, 0};
    if (count > 0)
        for (int i = 0; i < 3; ++i) rgb[i] = sum[static_cast<std::size_t>(i)] / count;
    const std::int32_t id = TPDF_GetObjectID(element);
    m_list.SetEntry(id, MNTF_ObjectEntry(5, DrawTypeOf(element), CPDF_Color(rgb)));
    sum = {};
    count = 0;
}

void MNTF_ElementPropertyCollector::Path(CPDE_Element& element) {
    if (TPDF_HasObjectMark(element)) {
        // Stays 0, which means a path of its own, unless the mark gives another kind.
        int kind = 0;
        TPDF_GetObjectID(element, &kind);
        const CPDF_GraphicsState& gs = element.GraphicsState();
        auto add = [](std::array<double, 3>& sum, std::int32_t& count, const CPDF_Color& rgb) {
            for (int i = 0; i < 3; ++i) sum[static_cast<std::size_t>(i)] += rgb.GetComponent(i);
            ++count;
        };
        const bool stroked = element.IsStroked(), filled = element.IsFilled();
        // Kinds 1 and 2 are parts of a group: both add to the sums, and kind 2 also stores them.
        // Red values of 0.2, 0.4 and 0.6 in paths of kinds 1, 1 and 2 give one record with 0.4,
        // under the id of the third path.
        if (kind == 1 || kind == 2) {
            if (stroked) add(m_strokeSum, m_strokeCount, MNTF_PaintColorToRGB(gs.GetStrokeColor(), gs.GetStrokeColorSpace()));
            if (filled) add(m_fillSum, m_fillCount, MNTF_PaintColorToRGB(gs.GetFillColor(), gs.GetFillColorSpace()));
            if (kind == 2) {
                if (stroked) StoreAverage(element, m_strokeSum, m_strokeCount);
                // Both records go to the same id, so for a path that is stroked and filled the
                // fill, stored last, is the one that remains. The branch for single paths keeps
                // the same order.
                if (filled) StoreAverage(element, m_fillSum, m_fillCount);
            }
        } else {
            if (stroked) StoreEntry(element, MNTF_PaintColorToRGB(gs.GetStrokeColor(), gs.GetStrokeColorSpace()));
            if (filled) StoreEntry(element, MNTF_PaintColorToRGB(gs.GetFillColor(), gs.GetFillColorSpace()));
        }
    }
    PassToNext(element);
}

// Stores one record for each marked string, not one for the whole text object, as every string has
// its own id and graphics state. The object is passed on once, after its strings.
void MNTF_ElementPropertyCollector::TextObject(CPDE_Element& element) {
    if (const CPDE_TextObjectElement* text = element.AsTextObject()) {
        const int objectDrawType = DrawTypeOf(element);
        for (CPDE_TextObjectElement::Iterator it(*text); !it.AtEnd(); it.Next()) {
            if (!it.IsTextString()) continue;
            const CPDE_Element s = it.Current();
            if (!TPDF_HasObjectMark(s)) continue;
            int drawType = DrawTypeOf(s);
            // A string without a membership mark of its own takes the draw type of the text object
            // around it.
            if (drawType == DrawNone) drawType = objectDrawType;
            CPDF_Color rgb = CollectorBlack();
            const CPDF_GraphicsState& gs = s.GraphicsState();
            if (s.IsStroked()) rgb = MNTF_PaintColorToRGB(gs.GetStrokeColor(), gs.GetStrokeColorSpace());
            // The fill is looked at last and replaces the stroke's colour; a string that is
            // neither stroked nor filled stays black.
            if (s.IsFilled()) rgb = MNTF_PaintColorToRGB(gs.GetFillColor(), gs.GetFillColorSpace());
            m_list.SetEntry(TPDF_GetObjectID(s), MNTF_ObjectEntry(2, drawType, rgb));
        }
    }
    PassToNext(element);
}

// An image mask has no colours of its own and is painted with the current fill colour, so that
// colour stands for it; any other image is averaged. An element that gives no image object still
// gets a black record, so its id is known to the list.
void MNTF_ElementPropertyCollector::StoreImage(CPDE_Element& element) {
    if (TPDF_HasObjectMark(element)) {
        const CPDE_ImageElementBase* image = element.AsImage();
        CPDF_Color rgb = CollectorBlack();
        if (image) {
            const CPDF_GraphicsState& gs = element.GraphicsState();
            if (image->IsImageMask())
                rgb = MNTF_PaintColorToRGB(gs.GetFillColor(), gs.GetFillColorSpace());
            else
                rgb = MNTF_ImageAverageColor(image->GetStreamData(), image->GetParams());
        }
        StoreEntry(element, rgb);
    }
}

void MNTF_ElementPropertyCollector::ImageXObject(CPDE_Element& element) {
    StoreImage(element);
    PassToNext(element);
}

void MNTF_ElementPropertyCollector::InlineImage(CPDE_Element& element) {
    StoreImage(element);
    PassToNext(element);
}

// Draws the visible part of the shading into a small bitmap and averages that like an image.
// Whenever the area is empty, not finite or of an unusable colour space, a black record is stored
// all the same.
void MNTF_ElementPropertyCollector::Shading(CPDE_Element& element) {
    if (TPDF_HasObjectMark(element)) {
        CPDF_Color rgb = CollectorBlack();
        const CPDE_ShadingElement* shading = element.AsShading();
        const CPDF_GraphicsState& gs = element.GraphicsState();
        GRPH_Rect area = element.BoundingBox(true);
        const CPDF_PathList& clips = gs.GetClipPathList();
        area.Normalize();
        bool visible = true;
        for (unsigned i = 0; i < clips.Count() && visible; ++i) {
            GRPH_Rect clip = clips.At(i).BoundingBox();
            clip.Normalize();
            // The area shrinks with every clip path's box, and the loop stops at the first box
            // that leaves nothing of it.
            visible = area.Intersect(clip);
        }
        // An eighth of a unit on each side gives a flat area some extent: a width of 0 becomes
        // 0.25, so the divisions by w and h below are defined.
        area = GRPH_Rect(area.x0 - 0.125, area.y0 - 0.125, area.x1 + 0.125, area.y1 + 0.125);
        const double w = area.x1 - area.x0, h = area.y1 - area.y0;
        if (visible && shading && std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) {
            const CPDF_Shading sh = shading->GetShading();
            const int components = sh.GetColorSpace().NumComponents();
            if (components > 0 && components <= 32) {
                const std::uint32_t pw = ShadingPixels(w), ph = ShadingPixels(h);
                REND_FullColorBitmap bitmap;
                bitmap.Allocate(static_cast<std::int32_t>(pw), static_cast<std::int32_t>(ph), components, 0, 0);
                REND_CarbonCopyBitmap copy;
                copy.Attach(&bitmap, 0);
                // Shading space to page space, then the area onto the bitmap.
                GRPH_Matrix toPixels(pw / w, 0, 0, ph / h, -area.x0 * (pw / w), -area.y0 * (ph / h));
                // The corner (x0, y0) of the area lands on pixel (0, 0) and (x1, y1) on (pw, ph).
                // An area 80 units wide gets 10 pixels and a horizontal scale of 0.125.
                const GRPH_Matrix matrix = gs.GetCTM().Multiply(toPixels);
                GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
                CPDF_Image image = SSHD_ShadingAsImage(scratch, copy, sh, matrix, nullptr, true);
                rgb = MNTF_ImageAverageColor(image.GetStream(), image.GetParams());
            }
        }
        StoreEntry(element, rgb);
    }
    PassToNext(element);
}

void MNTF_ElementPropertyCollector::FormXObject(CPDE_Element& element) {
    // A form that reaches the page whole is one object of the merge: the
    // special forms of the workflow, and the forms the parser does not
    // flatten (a transparency group paints its content as one), which the
    // merge marks and sorts onto the layers like any other object. Without
    // an entry it could not be picked or moved.
    if (TPDF_HasObjectMark(element)) StoreEntry(element, CollectorBlack());
    PassToNext(element);
}
