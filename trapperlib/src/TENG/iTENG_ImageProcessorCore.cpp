/*
 * Turns an image or shading into an 8-bit sample bitmap on demand and reads ink tints from it,
 * averaged or at a point. Construction checks the colour space and maps each ink to a sample
 * component; LoadSamples runs at first need and decodes, rasterises or restores saved bytes.
 * RequestResolution throws away samples that are too coarse, and ReleaseMemory swaps the bitmap
 * for a saved copy that the next read brings back. Until an average is taken, m_inks holds the
 * entries of a blank colour.
 */
#include "TENG/iTENG_ImageProcessorCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_InlineImageElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "FILT/FILT_FilterPipe.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/iTENG_FillProcessorCore.h"

namespace {
constexpr char kImageSource[] = "iTENG_ImageProcessorCore";

[[noreturn]] void Fatal(const std::string& message) {
    GLIB_Trace(GLIB_TRACE_FATAL, message.c_str(), kImageSource, __LINE__);
    throw TENG_Exception(1227001, message.c_str(), kImageSource, __LINE__);
}
}  // namespace

iTENG_ImageProcessorCore::iTENG_ImageProcessorCore(const std::vector<std::string>& inkNames,
                                                   const std::vector<CPDF_ColorSpace>& inkSpaces,
                                                   const std::vector<CPDF_Color>& inkColors,
                                                   const CPDE_Element& element, double dpi)
    : iTENG_ProcessorCoreBase(inkNames, inkSpaces, inkColors, element.GraphicsState().GetUndercolorRemoval(),
                              element.GraphicsState().GetBlackGeneration()),
      m_type(element.Type()),
      m_gs(element.GraphicsState()),
      m_samplingRes(dpi / 72.0),
      m_bitmap(std::make_unique<REND_FullColorBitmap>()) {
    CPDF_ColorSpace space;
    if (const CPDE_ImageXObjectElement* x = element.AsImageXObject()) {
        m_image = x->XObject();
        // A mask has no colour space of its own, as it paints with the fill colour, so it is
        // refused before a space is read.
        if (m_image.GetMaskKind() == CPDF_IMK_ImageMask) {
            GLIB_Trace(GLIB_TRACE_ERROR, "Image masks are not supported", kImageSource, __LINE__);
            GLIB_THROW(TENG_Exception, 1227001, "Image masks are not supported");
        }
        space = m_image.GetColorSpace();
    } else if (const CPDE_InlineImageElement* in = element.AsInlineImage()) {
        m_inline = in->GetInlineImage();
        m_inlineParams = in->GetParams();
        m_inlineData = in->GetStreamData();
        if (m_inlineParams.IsImageMask()) {
            GLIB_Trace(GLIB_TRACE_ERROR, "Image masks are not supported", kImageSource, __LINE__);
            GLIB_THROW(TENG_Exception, 1227001, "Image masks are not supported");
        }
        space = m_inlineParams.GetColorSpace();
    } else if (const CPDE_ShadingElement* s = element.AsShading()) {
        m_shading = s->GetShading();
        // The placement moves into m_shadingMatrix and the state gets the identity, so it is not
        // applied twice. MakeUnique comes before SetCTM because m_gs began as a copy of the
        // element's state and the change is meant for this core alone.
        m_shadingMatrix = m_gs.GetCTM();
        m_gs.MakeUnique();
        m_gs.SetCTM(GRPH_Matrix());
        space = m_shading.GetColorSpace();
    } else {
        Fatal("Input must be image XObject, inline image or shading element");
    }
    CheckSpace(space);
}

// Here the state keeps its CTM beside the separate shading matrix. The type is fixed at 8, the
// number the shading branches test for.
iTENG_ImageProcessorCore::iTENG_ImageProcessorCore(const std::vector<std::string>& inkNames,
                                                   const std::vector<CPDF_ColorSpace>& inkSpaces,
                                                   const std::vector<CPDF_Color>& inkColors,
                                                   const CPDF_Shading& shading, const CPDF_GraphicsState& gs,
                                                   const GRPH_Matrix& shadingMatrix, double dpi)
    : iTENG_ProcessorCoreBase(inkNames, inkSpaces, inkColors, gs.GetUndercolorRemoval(), gs.GetBlackGeneration()),
      m_type(8),
      m_shading(shading),
      m_gs(gs),
      m_shadingMatrix(shadingMatrix),
      m_samplingRes(dpi / 72.0),
      m_bitmap(std::make_unique<REND_FullColorBitmap>()) {
    CheckSpace(shading.GetColorSpace());
}

iTENG_ImageProcessorCore::~iTENG_ImageProcessorCore() = default;

// Gives the size of the source image, not of the sample bitmap. A shading has none: both values
// become 0 and the result is false.
bool iTENG_ImageProcessorCore::GetPixelSize(int& width, int& height) const {
    width = height = 0;
    if (m_type == CPDE_ImageXObjectType && !m_image.GetObject().IsNullHandle()) {
        width = m_image.GetWidth();
        height = m_image.GetHeight();
    } else if (m_type == CPDE_InlineImageType) {
        width = m_inlineParams.GetWidth();
        height = m_inlineParams.GetHeight();
    }
    return width > 0 && height > 0;
}

void iTENG_ImageProcessorCore::CheckSpace(const CPDF_ColorSpace& space) {
    // Comes first so that a space needing colour matching fails with 1227002, not with the 1227001
    // of SetupInkMap.
    if (!IsSupportedColorSpace(space)) TENG_ThrowColorMatching(space, kImageSource);
    SetupInkMap(space);
}

void iTENG_ImageProcessorCore::SetupInkMap(const CPDF_ColorSpace& given) {
    // An indexed image is mapped by the colorants of its base space, since the palette index
    // itself names no ink.
    const CPDF_ColorSpace space = given.GetType() == CPDF_CST_Indexed ? given.GetBaseSpace() : given;
    std::vector<std::string> colorants;
    if (!TENG_SpaceColorants(space, colorants)) Fatal("Unsupported color space type: " + space.GetFamilyName());
    m_grayInverted = space.GetType() == CPDF_CST_DeviceGray;
    // -1 marks an ink the samples do not paint. With colorants A, B, C and page inks C, D the map
    // becomes 2, -1.
    m_inkMap.assign(m_inkNames.size(), -1);
    // The single colorant All paints every ink, so each one reads component 0.
    if (colorants.size() == 1 && colorants[0] == "All") {
        m_allInks = true;
        std::fill(m_inkMap.begin(), m_inkMap.end(), 0);
    } else {
        for (std::size_t i = 0; i < m_inkNames.size(); ++i) {
            const auto it = std::find(colorants.begin(), colorants.end(), m_inkNames[i]);
            if (it != colorants.end()) m_inkMap[i] = static_cast<int>(it - colorants.begin());
        }
    }
    const int n = space.NumComponents();
    CPDF_Color none(n);
    // The blank colour: DeviceGray measures light, so no paint is 1.0 there and 0.0 elsewhere.
    // Mapping it gives m_inks its flags and roles before a sample is read.
    for (int k = 0; k < n; ++k) none.SetComponent(k, m_grayInverted ? 1.0 : 0.0);
    TENG_MapColour(m_inkNames, space, none, m_gs.GetTransfer(), m_gs.GetFillOverprint(), m_gs.GetOverprintMode(),
                   m_type == 8 ? 3 : 1, m_inks);
}

bool iTENG_ImageProcessorCore::IsSameAs(const iTENG_ProcessorCoreBase& other) const {
    const auto* o = dynamic_cast<const iTENG_ImageProcessorCore*>(&other);
    if (!o || o->m_type != m_type || o->GetFillOverprint() != GetFillOverprint()) return false;
    switch (m_type) {
        case 2: {
            // Only the linear parts are compared, so the same image object placed elsewhere on the
            // page still matches.
            const GLOB_Object a = m_image.GetObject(), b = o->m_image.GetObject();
            return a == b && m_gs.GetCTM().EqualLinearPart(o->m_gs.GetCTM());
        }
        // Inline images are not compared at all: even a core held against itself gives false.
        case 3:
            return false;
        case 8:
            return m_shading.GetObject() == o->m_shading.GetObject() &&
                   m_gs.GetCTM().EqualLinearPart(o->m_gs.GetCTM()) &&
                   m_shadingMatrix.EqualLinearPart(o->m_shadingMatrix);
        default:
            Fatal("Corrupted iTENG_ImageProcessorCore object.");
    }
}

GRPH_Matrix iTENG_ImageProcessorCore::GetMatrix() {
    // The matrix outlives ReleaseMemory, so saved samples need not be loaded again just to ask for
    // it.
    if (!m_decoded && !m_hasSaved) LoadSamples();
    return m_sampleMatrix;
}

GRPH_Matrix iTENG_ImageProcessorCore::GetInverseMatrix() { return GetMatrix().Invert(); }

int iTENG_ImageProcessorCore::SampleComponents() const {
    // Reads the sample parameters, not the source's, so the count means something only after the
    // first load.
    if (m_sampleParams.IsImageMask()) return 1;
    return std::max(1, m_sampleParams.GetColorSpace().NumComponents());
}

void iTENG_ImageProcessorCore::ResetBitmap() { m_bitmap = std::make_unique<REND_FullColorBitmap>(); }

void iTENG_ImageProcessorCore::LoadSamples() {
    // Only the bytes have to come back: the parameters, matrix, decode array and resolution are
    // still those of the first load. m_hasSaved stays set, so a later release need not copy the
    // samples again.
    if (m_hasSaved) {
        const std::string bytes = m_saved.ReadDecoded();
        const int n = SampleComponents();
        ResetBitmap();
        m_bitmap->Allocate(m_sampleParams.GetWidth(), m_sampleParams.GetHeight(), n, 1, 8);
        // Cleared first and copied up to the shorter length, so short saved data leaves zeros and
        // long data cannot run past the buffer.
        std::memset(m_bitmap->Buffer(), 0, m_bitmap->BufferSize());
        std::memcpy(m_bitmap->Buffer(), bytes.data(), std::min(bytes.size(), m_bitmap->BufferSize()));
        m_decoded = true;
        return;
    }
    if (m_type == 8)
        RenderShading();
    else
        DecodeImage();
    m_decode = m_sampleParams.GetDecodeArray();
    double rx = 0, ry = 0;
    ImageResolution(m_sampleParams.GetWidth(), m_sampleParams.GetHeight(), m_sampleMatrix, rx, ry);
    // The resolution asked for is replaced by the one reached, the finer of the two axes, so that
    // RequestResolution compares against the real samples.
    m_samplingRes = std::max(rx, ry);
    m_decoded = true;
}

void iTENG_ImageProcessorCore::RequestResolution(double dpi) {
    if (dpi <= 0) return;
    double wanted = std::max(m_samplingRes, dpi / 72.0);
    // More than the native resolution is not worth a reload, so the request is capped there.
    wanted = std::min(wanted, m_nativeRes);
    // A gain of about 3 percent or less is ignored. At 2 pixels per unit, 148 dpi wants 2.06 and
    // keeps the samples, while 300 dpi wants 4.17 and drops them if the native resolution allows
    // it.
    if (wanted * 0.97 > m_samplingRes) {
        m_samplingRes = wanted;
        // The saved copy must go too, or LoadSamples would restore the coarse samples. An average
        // already taken is kept.
        m_saved = GLOB_StreamData();
        m_hasSaved = false;
        m_decoded = false;
        ResetBitmap();
    }
}

void ImageAverageGrid(int W, int H, int& cols, int& rows, int& cstep, int& rstep, int& c0, int& r0) {
    cols = W;
    rows = H;
    // Small images are read pixel by pixel. The product is formed in 64 bits so that large sizes
    // do not overflow, and an empty image never reaches the divisions below.
    if (static_cast<long long>(W) * H > 512) {
        // Shares about 512 points out in the image's proportions. For 1000 by 500, c is 32 and r
        // is 16; dividing by the whole steps of 31 gives 32 columns and 16 rows.
        int c = static_cast<int>(std::sqrt(static_cast<double>(W) * 512.0 / H) + 0.5);
        c = std::clamp(c, 1, 512);
        const int r = std::clamp((512 + c - 1) / c, 1, 512);
        cols = c < W ? W / (W / c) : W;
        rows = r < H ? H / (H / r) : H;
    }
    cstep = std::max(1, W / std::max(cols, 1));
    rstep = std::max(1, H / std::max(rows, 1));
    // Centres the grid by halving what the steps leave over: 1000 by 500 starts at column 19 and
    // row 17.
    c0 = (W - (cols - 1) * cstep) / 2;
    r0 = (H - (rows - 1) * rstep) / 2;
}

void iTENG_ImageProcessorCore::GetAverageInks(TENG_ColourEntries& out) {
    // The average is taken once. It overwrites m_inks, so from then on GetInks returns it and
    // GetInksAt starts from it.
    if (m_averaged) {
        out = m_inks;
        return;
    }
    if (!m_decoded) LoadSamples();
    const int W = m_bitmap->Width(), H = m_bitmap->Height(), n = m_bitmap->NumComponents();
    int cols = 0, rows = 0, cstep = 1, rstep = 1, c0 = 0, r0 = 0;
    ImageAverageGrid(W, H, cols, rows, cstep, rstep, c0, r0);
    // One sum per component of the sample space, however many it has.
    std::vector<long long> sums(static_cast<std::size_t>(std::max(n, 1)), 0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const unsigned char* px = m_bitmap->PixelAt(c0 + i * cstep, r0 + j * rstep);
            if (!px) continue;
            for (int k = 0; k < n; ++k) sums[static_cast<std::size_t>(k)] += px[k];
        }
    const long long count = std::max(1LL, static_cast<long long>(cols) * rows);
    CPDF_Color values(n);
    for (int k = 0; k < n; ++k) {
        // The mean is cut to a whole sample value before decoding. A mean of 127 becomes about
        // 0.498 with the range 0 to 1, and about 0.502 with 1 to 0.
        const long long mean = sums[static_cast<std::size_t>(k)] / count;
        const double lo = k < m_decode.NumPairs() ? m_decode.GetMin(k) : 0.0;
        const double hi = k < m_decode.NumPairs() ? m_decode.GetMax(k) : 1.0;
        values.SetComponent(k, lo + (hi - lo) * static_cast<double>(mean) / 255.0);
    }
    int mode = 0;
    if (m_type == 2 || m_type == 3)
        mode = 1;
    else if (m_type == 8)
        mode = 3;
    else
        Fatal("Not image XObject, inline image or shading element:" + std::to_string(m_type));
    // The averaged colour goes through the full mapping, with transfer and overprint, in the
    // sample space and not the source's.
    TENG_MapColour(m_inkNames, m_sampleParams.GetColorSpace(), values, m_gs.GetTransfer(), m_gs.GetFillOverprint(),
                   m_gs.GetOverprintMode(), mode, m_inks);
    m_averaged = true;
    out = m_inks;
}

void iTENG_ImageProcessorCore::GetInksAt(const GRPH_Point& p, TENG_ColourEntries& out) {
    if (!m_decoded) LoadSamples();
    const int W = m_bitmap->Width(), H = m_bitmap->Height(), n = m_bitmap->NumComponents();
    // Inks the samples do not paint keep these entries, and painted ones change only their tint.
    // An empty bitmap returns them as they are.
    out = m_inks;
    if (W <= 0 || H <= 0) return;
    const int col = std::clamp(static_cast<int>(p.x * W), 0, W - 1);
    // The point lies in the image's unit square with y upwards, while rows count from the top. In
    // 100 by 80 pixels, (0.25, 0.75) reads column 25, row 20; points outside take the nearest edge
    // pixel.
    const int row = std::clamp(static_cast<int>((1 - p.y) * H), 0, H - 1);
    const unsigned char* px = m_bitmap->PixelAt(col, row);
    // Values sized by the sample space's components.
    std::vector<double> values(static_cast<std::size_t>(std::max(n, 1)), 0.0);
    for (int k = 0; k < n && px; ++k) {
        const double lo = k < m_decode.NumPairs() ? m_decode.GetMin(k) : 0.0;
        const double hi = k < m_decode.NumPairs() ? m_decode.GetMax(k) : 1.0;
        values[static_cast<std::size_t>(k)] = lo + (hi - lo) * px[k] / 255.0;
    }
    // Turns light into tint: a gray of 0.2 is a tint of 0.8.
    if (m_grayInverted) values[0] = 1 - values[0];
    for (std::size_t i = 0; i < out.size() && i < m_inkMap.size(); ++i) {
        const int m = m_inkMap[i];
        // The tint is the decoded component itself; unlike the average it does not pass through
        // TENG_MapColour.
        if (m >= 0 && m < n) out[i].tint = values[static_cast<std::size_t>(m)];
    }
}

long long iTENG_ImageProcessorCore::GetMemoryUse() const {
    if (!m_decoded) return 0;
    const long long n = SampleComponents();
    // Bytes of the bitmap with each row rounded up to whole bytes: 4 components at 100 by 50 give
    // 20000. The saved copy is not counted, so a released core reports 0.
    return ((n * m_sampleParams.GetWidth() * 8 + 7) / 8) * m_sampleParams.GetHeight();
}

void iTENG_ImageProcessorCore::ReleaseMemory() {
    if (!m_decoded) return;
    // The samples are copied out before the bitmap is reset, and only when no copy from an earlier
    // release exists.
    if (!m_hasSaved) {
        m_saved = GLOB_StreamData(
            std::string(reinterpret_cast<const char*>(m_bitmap->Buffer()), m_bitmap->BufferSize()));
        m_hasSaved = true;
    }
    m_decoded = false;
    ResetBitmap();
}
