/*
 * Writes traps for elements painted through a mask: stencils, images with a colour key and images
 * with a mask image. Setup finds the mask's stream and parameters and builds an inner core for the
 * paint, be it a fill, a shading or image samples. WriteTrap lets that core write its elements,
 * then cuts the mask to their area and puts the crop on them; WriteBitmapTrap masks them with
 * given trap bits instead. The one-bit mask is decoded on first need, shared through m_bitmap and
 * dropped by ReleaseMemory, with m_hasBitmap telling whether it is there.
 */
#include "TENG/iTENG_MaskProcessorCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_InlineImageElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_PatternBase.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "FILT/FILT_ColorMask.h"
#include "FILT/FILT_FilterPipe.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TENG/iTENG_FillProcessorCore.h"
#include "TENG/iTENG_ImageProcessorCore.h"
#include "TENG/iTENG_ShadingProcessorCore.h"
#include "TPDF/TPDF_MaskStreams.h"

namespace {
CPDF_ImageParams ParamsOf(const CPDE_Element& e) {
    const CPDE_ImageElementBase* img = e.AsImage();
    return img ? img->GetParams() : CPDF_ImageParams();
}

GLOB_StreamData StreamOf(const CPDE_Element& e) {
    const CPDE_ImageElementBase* img = e.AsImage();
    return img ? img->GetStreamData() : GLOB_StreamData();
}

bool SameElement(const CPDE_Element& a, const CPDE_Element& b) {
    return a.Type() == b.Type() && a.Object() == b.Object();
}

// Reads the array entry itself, integer or real. A missing or empty array and a non-numeric entry
// count as not starting with one.
bool DecodeStartsWithOne(const CPDF_ImageParams& p) {
    GLOB_Object d;
    if (!p.Lookup("Decode", &d) || d.GetType() != GLOB_TypeArray || d.Length() < 1) return false;
    const GLOB_Object f = d.GetAt(0);
    const double v = f.GetType() == GLOB_TypeInteger ? static_cast<double>(f.GetInteger())
                     : f.GetType() == GLOB_TypeReal  ? f.GetReal()
                                                     : 0.0;
    return std::fabs(v - 1.0) <= GRPH_Tolerance;
}

GLOB_Object MaskEntry(const CPDF_ImageParams& p) {
    GLOB_Object m;
    return p.Lookup("Mask", &m) ? m : GLOB_Object();
}
}  // namespace

// True for a stencil and for an image whose Mask is a colour key array or a stream; SMask is not
// looked at.
bool IsMaskedImage(const CPDE_Element& element) {
    if (element.Type() != CPDE_ImageXObjectType && element.Type() != CPDE_InlineImageType) return false;
    const CPDF_ImageParams p = ParamsOf(element);
    if (p.IsImageMask()) return true;
    const GLOB_Object m = MaskEntry(p);
    if (m.IsNullHandle()) return false;
    const int t = m.GetType();
    return t == GLOB_TypeArray || t == GLOB_TypeStream;
}

iTENG_MaskProcessorCore::iTENG_MaskProcessorCore(const std::vector<std::string>& inkNames,
                                                 const std::vector<CPDF_ColorSpace>& inkSpaces,
                                                 const std::vector<CPDF_Color>& inkColors,
                                                 const CPDE_Element& element, double dpi)
    : iTENG_ProcessorCoreBase(inkNames, inkSpaces, inkColors, element.GraphicsState().GetUndercolorRemoval(),
                              element.GraphicsState().GetBlackGeneration()) {
    Setup(element, element, dpi, inkSpaces, inkColors);
}

// second is the element that is painted: its graphics state, matrix and paint count, while first
// can add no more than its mask.
iTENG_MaskProcessorCore::iTENG_MaskProcessorCore(const std::vector<std::string>& inkNames,
                                                 const std::vector<CPDF_ColorSpace>& inkSpaces,
                                                 const std::vector<CPDF_Color>& inkColors, const CPDE_Element& first,
                                                 const CPDE_Element& second, double dpi)
    : iTENG_ProcessorCoreBase(inkNames, inkSpaces, inkColors, second.GraphicsState().GetUndercolorRemoval(),
                              second.GraphicsState().GetBlackGeneration()) {
    Setup(first, second, dpi, inkSpaces, inkColors);
}

iTENG_MaskProcessorCore::~iTENG_MaskProcessorCore() = default;

// Leaves behind m_source and m_maskParams, which must belong together, as DecodeMask reads the one
// with the sizes of the other, and m_inner, which supplies the paint. Stencils return from their
// own branch; masked images go on to the end.
void iTENG_MaskProcessorCore::Setup(const CPDE_Element& a, const CPDE_Element& b, double dpi,
                                    const std::vector<CPDF_ColorSpace>& spaces,
                                    const std::vector<CPDF_Color>& colors) {
    if (!b.AsImage())
        GLIB_THROW(TENG_Exception, 1227001, "iTENG_MaskProcessorCore needs an image XObject or an inline image");
    m_element = b;
    m_maskMatrix = b.GraphicsState().GetCTM();
    m_inverseMask = m_maskMatrix.Invert();
    m_maskParams = ParamsOf(b);
    const bool same = SameElement(a, b);
    if (m_maskParams.IsImageMask()) {
        if (same) {
            m_source = StreamOf(b);
        } else {
            TPDF_MergeMaskStreams(m_source, m_maskParams, StreamOf(a), StreamOf(b));
        }
        CPDF_GraphicsState g = b.GraphicsState();
        g.MakeUnique();
        if (g.GetFillColorSpace().GetType() != CPDF_CST_Pattern) {
            m_inner = std::make_shared<iTENG_FillProcessorCore>(m_inkNames, spaces, colors, g);
            return;
        }
        // Type 2 is a shading pattern, the one kind handled here; a tiling pattern throws.
        const CPDF_Pattern& pattern = g.GetFillPattern();
        if (pattern.IsNull() || pattern.GetPatternType() != 2)
            GLIB_THROW(TENG_Exception, 1227001, "Tiling patterns are not supported by iTENG_MaskProcessorCore");
        g.SetCTM(m_maskMatrix);
        // The unit square under the mask matrix is the outline of the stencil, so it replaces the
        // element's clip as the area the shading has to cover.
        g.ResetClipPath();
        CPDF_Path unit = TENG_RectPath(0, 0, 1, 1);
        unit.Transform(m_maskMatrix);
        g.AddClipPath(unit);
        const CPDF_ShadingPattern sp = pattern.GetShadingPattern();
        const CPDF_Shading s = sp.GetShading();
        const GRPH_Matrix p = sp.GetMatrix();
        // A shading the shading core does not take is sampled into a bitmap by the image core.
        if (IsShadingSupported(s))
            m_inner = std::make_shared<iTENG_ShadingProcessorCore>(m_inkNames, spaces, colors, s, g, p, dpi);
        else
            m_inner = std::make_shared<iTENG_ImageProcessorCore>(m_inkNames, spaces, colors, s, g, p, dpi);
        return;
    }
    m_maskedImage = true;
    const GLOB_Object mask = MaskEntry(m_maskParams);
    if (b.Type() == CPDE_InlineImageType) {
        // An inline image can carry a colour key but no mask image.
        if (mask.IsNullHandle() || mask.GetType() != GLOB_TypeArray)
            GLIB_THROW(TENG_Exception, 1227001, "An inline image with a /Mask that is not a color key array is "
                                                "not supported");
        m_source = StreamOf(b);
        m_colorKey = mask;
    } else {
        const CPDF_Image image = b.AsImageXObject()->XObject();
        // A colour key tests the image's own samples, so the source is the image stream and
        // m_maskParams stays that of the image.
        if (image.GetMaskKind() != CPDF_IMK_MaskByPosition) {
            m_source = image.GetStream();
            m_colorKey = image.GetMask();
        } else {
            const CPDF_Image maskImage = image.GetMaskImage();
            // A mask image may differ in size from its image, so its parameters replace the
            // image's. m_maskMatrix stays, as both fill the same unit square.
            m_maskParams = maskImage.GetParams();
            m_source = maskImage.GetStream();
            if (!same && a.AsImageXObject()) {
                const CPDF_Image other = a.AsImageXObject()->XObject();
                const GLOB_StreamData otherStream = other.GetMaskKind() == CPDF_IMK_MaskByPosition
                                                        ? other.GetMaskImage().GetStream()
                                                        : other.GetStream();
                // Merged into a separate stream, because m_source is one of the inputs.
                GLOB_StreamData merged;
                TPDF_MergeMaskStreams(merged, m_maskParams, m_source, otherStream);
                m_source = merged;
            }
        }
    }
    m_inner = std::make_shared<iTENG_ImageProcessorCore>(m_inkNames, spaces, colors, b, dpi);
}

// A stencil never counts as the same; for a masked image the core of its samples decides.
bool iTENG_MaskProcessorCore::IsSameAs(const iTENG_ProcessorCoreBase& other) const {
    if (!m_maskedImage) return false;
    return m_inner->IsSameAs(other);
}

// Decodes the mask to one bit per pixel at full size. With a colour key the filter turns image
// samples into mask bits; otherwise the stream itself holds the bits.
void iTENG_MaskProcessorCore::DecodeMask() {
    const int W = m_maskParams.GetWidth(), H = m_maskParams.GetHeight();
    // At one bit a pixel the limit comes to 1 GiB. The product is taken in double, as W * H can
    // overflow an int.
    if (W <= 0 || H <= 0 || static_cast<double>(W) * H > 8.0 * 1024 * 1024 * 1024)
        GLIB_THROW(TENG_Exception, 1227001, "Mask of " << W << " x " << H << " pixels is out of range.");
    FILT_FilterPipe pipe;
    int mode = 0;
    if (!m_colorKey.IsNullHandle() && m_colorKey.GetType() != GLOB_TypeNull) {
        // A colour key lists a lowest and a highest value per component, so an odd length cannot
        // be paired.
        if (m_colorKey.GetType() != GLOB_TypeArray || m_colorKey.Length() % 2 != 0)
            GLIB_THROW(TENG_Exception, 1227001, "Invalid color mask array type or length");
        std::vector<std::int32_t> ranges;
        for (int i = 0; i < m_colorKey.Length(); ++i) {
            const GLOB_Object e = m_colorKey.GetAt(i);
            if (e.GetType() == GLOB_TypeInteger)
                ranges.push_back(e.GetInteger());
            else if (e.GetType() == GLOB_TypeReal)
                ranges.push_back(static_cast<std::int32_t>(e.GetReal()));
            else
                GLIB_THROW(TENG_Exception, 1227001, "Invalid color mask array entry at index " << i);
        }
        pipe.AddLast(new FILT_ColorMask(H, W, m_maskParams.GetBitsPerComponent(), ranges));
    } else {
        mode = TENG_StreamReadMode(m_source, pipe);
    }
    // In a stencil 0 paints and 1 masks, and Decode [1 0] swaps them. Polarity 1 stands for the
    // swapped case, where a masked pixel is 0.
    const bool polarity = m_maskParams.IsImageMask() && DecodeStartsWithOne(m_maskParams);
    m_bitmap = REND_OneBitBitmap();
    m_bitmap.Allocate(W, H, 1, polarity ? 1 : 0, 8);
    // Rows the data does not reach stay masked.
    std::memset(m_bitmap.Buffer(), polarity ? 0x00 : 0xFF, m_bitmap.BufferSize() + 8);
    TENG_PumpStream(m_source, mode, &pipe, m_bitmap.Buffer(), m_bitmap.BufferSize() + 8);
    // Set last, so an exception above leaves the mask to be decoded again on the next call.
    m_hasBitmap = true;
}

REND_OneBitBitmap iTENG_MaskProcessorCore::GetMaskBitmap() {
    if (!m_hasBitmap) DecodeMask();
    return m_bitmap;
}

long long iTENG_MaskProcessorCore::GetMemoryUse() const {
    return m_inner->GetMemoryUse() + (m_hasBitmap ? static_cast<long long>(m_bitmap.BufferSize()) : 0);
}

// m_source and m_maskParams are kept, so the next call that needs the bitmap can decode it again.
void iTENG_MaskProcessorCore::ReleaseMemory() {
    m_bitmap = REND_OneBitBitmap();
    m_hasBitmap = false;
    m_inner->ReleaseMemory();
}

// Cuts the part of the mask under box, given in the mask's unit square, into a new image and
// returns the matrix that puts it back in place. box may reach past the mask.
void iTENG_MaskProcessorCore::CropMask(const GRPH_Rect& box, GLOB_Doc& doc, GLOB_Object& image, GRPH_Matrix& matrix) {
    if (!m_hasBitmap) DecodeMask();
    const int W = m_maskParams.GetWidth(), H = m_maskParams.GetHeight();
    // Inclusive pixel range before clamping, with rows counted from the top: H = 80 and y from
    // 0.25 to 0.5 give rows 40 to 59.
    const int rc0 = static_cast<int>(std::floor(W * box.x0)), rc1 = static_cast<int>(std::ceil(W * box.x1)) - 1;
    const int rr0 = static_cast<int>(std::floor((1 - box.y1) * H)), rr1 = static_cast<int>(std::ceil((1 - box.y0) * H)) - 1;
    const int c0 = std::clamp(rc0, 0, W - 1), r0 = std::clamp(rr0, 0, H - 1);
    const int c1 = std::clamp(std::max(rc1, c0), c0, W - 1), r1 = std::clamp(std::max(rr1, r0), r0, H - 1);
    const int left = std::max(0, c0 - rc0), right = std::max(0, rc1 - c1);
    const int top = std::max(0, r0 - rr0), bottom = std::max(0, rr1 - r1);
    const int rw = c1 - c0 + 1, rh = r1 - r0 + 1;
    const int nw = rw + left + right, nh = rh + top + bottom;
    const bool polarity = m_bitmap.Polarity() != 0;
    const unsigned char maskedByte = polarity ? 0x00 : 0xFF;
    const std::size_t rowBytes = (static_cast<std::size_t>(nw) + 7) / 8;
    // Starts out masked, so margins outside the mask let nothing through; the loop below writes
    // just the pixels taken from the mask.
    std::string bytes(rowBytes * static_cast<std::size_t>(nh), static_cast<char>(maskedByte));
    const std::size_t srcRow = m_bitmap.RowBytes();
    const unsigned char* src = m_bitmap.Buffer();
    for (int y = 0; y < rh; ++y) {
        unsigned char* row = reinterpret_cast<unsigned char*>(bytes.data()) + rowBytes * static_cast<std::size_t>(top + y);
        const unsigned char* from = src + srcRow * static_cast<std::size_t>(r0 + y);
        for (int x = 0; x < rw; ++x) {
            const int sx = c0 + x, dx = left + x;
            // Bits run from the highest down: sx = 10 is byte 1, shifted by 5. They are moved one
            // at a time because source and target columns can start at different bits of a byte.
            const bool bit = (from[sx >> 3] >> (7 - (sx & 7))) & 1;
            const auto m = static_cast<unsigned char>(0x80u >> (dx & 7));
            if (bit)
                row[dx >> 3] = static_cast<unsigned char>(row[dx >> 3] | m);
            else
                row[dx >> 3] = static_cast<unsigned char>(row[dx >> 3] & ~m);
        }
    }
    CPDF_ImageParams params(nw, nh);
    // The bits keep the sense they have in the mask, so a stencil's Decode must go along.
    if (m_maskParams.IsImageMask() && m_maskParams.Lookup("Decode")) params.SetDecode(m_maskParams.GetDecodeArray());
    image = CPDF_Image(doc, GLOB_StreamData(bytes), params, false).GetObject();
    // The raw pixel box back in the unit square.
    const double s0 = static_cast<double>(rc0) / W, s1 = static_cast<double>(rc1 + 1) / W;
    const double t0 = 1.0 - static_cast<double>(rr1 + 1) / H, t1 = 1.0 - static_cast<double>(rr0) / H;
    matrix = GRPH_Matrix(s1 - s0, 0, 0, t1 - t0, s0, t0).Multiply(m_maskMatrix);
}

// Puts one stencil on the whole list. A path becomes the stencil itself, painted with the path's
// graphics state; an image gets the stencil as its mask. A mask fills the unit square of its
// image, so both take x as their matrix.
void iTENG_MaskProcessorCore::Mask(TENG_ElementList& list, const GLOB_Object& stencil, const GRPH_Matrix& x,
                                   CPDF_ResourcesDict& resources) {
    std::string name;
    for (CPDE_Element& e : list) {
        CPDF_GraphicsState gs = e.GraphicsState();
        gs.MakeUnique();
        gs.SetCTM(x);
        if (e.Type() == CPDE_PathType) {
            // Registered on first use, so a list without paths adds no resource and several paths
            // share one name.
            if (name.empty()) name = AddImageResource(resources, stencil, "Im");
            e = CPDE_Element::MakeImageXObject(name, stencil, gs, e.Marks(), e.Resources());
        } else {
            if (CPDE_ImageXObjectElement* img = e.AsImageXObject()) {
                CPDF_Image target = img->XObject();
                target.SetMask(stencil);
            }
            e.SetGraphicsState(gs);
        }
    }
}

void iTENG_MaskProcessorCore::WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                                        const TENG_ColourEntries& trapInks, const CPDF_Color* weights,
                                        CPDF_ResourcesDict& resources, TENG_ElementList& out) {
    const bool unmasked = (flags & kTENG_TrapWithoutMask) != 0;
    m_inner->WriteTrap(trap, offset, dpi, unmasked ? flags : (flags | kTENG_TrapThroughImage | kTENG_TrapNoInterpolate),
                       trapInks, weights, resources, out);
    if (unmasked || out.empty()) return;
    // The crop is measured on the last element and used for them all. The image core writes flat
    // tints first and images after, and an image spans whole pixels, which can be more than the
    // trap's own bounds.
    const CPDE_Element& last = out.back();
    GRPH_Matrix u = last.GraphicsState().GetCTM();
    // The offset is taken out because m_inverseMask belongs to the unshifted mask; cropMatrix gets
    // it back below.
    u.Translate(-offset.x, -offset.y);
    CPDF_Path area = last.AsPath() ? last.AsPath()->GetPath() : TENG_RectPath(0, 0, 1, 1);
    area.Transform(u.Multiply(m_inverseMask));
    GRPH_Rect box = area.BoundingBox();
    box.Normalize();
    resources.EnsureDict();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    GLOB_Object crop;
    GRPH_Matrix cropMatrix;
    CropMask(box, doc, crop, cropMatrix);
    cropMatrix.Translate(offset.x, offset.y);
    Mask(out, crop, cropMatrix, resources);
}

// Wraps the bits unchanged and lets Decode state what 0 and 1 mean. With decodeFromPolarity that
// comes from m_bitmap, so the mask must have been decoded; otherwise it comes from the mask
// parameters, which need no decoding.
GLOB_Object iTENG_MaskProcessorCore::StencilImage(const REND_OneBitBitmap& bits, GLOB_Doc& doc,
                                                  bool decodeFromPolarity) {
    CPDF_ImageParams params(bits.Width(), bits.Height());
    if (decodeFromPolarity) {
        if (m_bitmap.Polarity()) {
            const CPDF_DecodeArray::Pair inverted(1.0, 0.0);
            params.SetDecode(CPDF_DecodeArray(&inverted, 1));
        }
    } else if (m_maskParams.IsImageMask() && m_maskParams.Lookup("Decode")) {
        params.SetDecode(m_maskParams.GetDecodeArray());
    }
    const std::size_t size = bits.RowBytes() * static_cast<std::size_t>(std::max(bits.Height(), 0));
    std::string bytes(size, '\0');
    if (bits.Buffer()) std::memcpy(bytes.data(), bits.Buffer(), size);
    return CPDF_Image(doc, GLOB_StreamData(bytes), params, false).GetObject();
}

// Writes a trap given as bits in the mask's pixel grid. origin is the trap position that falls on
// the mask's top left corner and may be negative. For W = 100, H = 50, a 20 x 10 trap and origin
// (-5, -10) the box runs from 0.05 to 0.25 across and from 0.6 to 0.8 upwards.
void iTENG_MaskProcessorCore::WriteBitmapTrap(const REND_OneBitBitmap& trap, const GRPH_Point& offset, double dpi,
                                              const GRPH_Point& origin, const TENG_ColourEntries& trapInks,
                                              const CPDF_Color* weights, CPDF_ResourcesDict& resources,
                                              TENG_ElementList& out) {
    const int W = m_maskParams.GetWidth(), H = m_maskParams.GetHeight();
    const GRPH_Matrix toUnit = GRPH_Matrix(W, 0, 0, -H, 0, H).Invert();
    CPDF_Path rect = TENG_RectPath(-origin.x, -origin.y, trap.Width() - origin.x, trap.Height() - origin.y);
    rect.Transform(toUnit);
    // Taken before rect moves on to the page, as the stencil's matrix below starts from the unit
    // square.
    GRPH_Rect box = rect.BoundingBox();
    box.Normalize();
    rect.Transform(m_maskMatrix);
    m_inner->WriteTrap(rect, offset, dpi, kTENG_TrapThroughImage | kTENG_TrapNoInterpolate, trapInks, weights,
                       resources, out);
    if (out.empty()) return;
    resources.EnsureDict();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    const GLOB_Object stencil = StencilImage(trap, doc, false);
    const GRPH_Matrix x =
        TENG_Shifted(GRPH_Matrix(box.x1 - box.x0, 0, 0, box.y1 - box.y0, box.x0, box.y0).Multiply(m_maskMatrix), offset);
    Mask(out, stencil, x, resources);
}

// Builds the element anew with trap as its mask. The stencil is stretched over the unit square of
// the element's own matrix, so trap must cover the whole mask area, not a crop of it.
void iTENG_MaskProcessorCore::MakeMaskedElement(const REND_OneBitBitmap& trap, const GRPH_Point& offset,
                                                CPDF_ResourcesDict& resources, CPDE_Element& out) {
    // StencilImage takes the polarity from m_bitmap here, which DecodeMask sets.
    if (!m_hasBitmap) DecodeMask();
    resources.EnsureDict();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    const GLOB_Object stencil = StencilImage(trap, doc, true);
    CPDF_GraphicsState gs = m_element.GraphicsState();
    gs.MakeUnique();
    gs.SetCTM(TENG_Shifted(gs.GetCTM(), offset));
    if (ParamsOf(m_element).IsImageMask()) {
        const std::string name = AddImageResource(resources, stencil, "Im");
        out = CPDE_Element::MakeImageXObject(name, stencil, gs, m_element.Marks(), resources);
        return;
    }
    const CPDF_ImageParams params = ParamsOf(m_element);
    CPDF_Image image(doc, StreamOf(m_element), params, false);
    image.SetMask(stencil);
    const std::string name = AddImageResource(resources, image.GetObject(), "Im");
    out = CPDE_Element::MakeImageXObject(name, image.GetObject(), gs, m_element.Marks(), resources);
}
