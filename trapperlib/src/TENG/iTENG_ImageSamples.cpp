// The sample pipeline of the image processor core: image streams decoded,
// widened to 8 bits, sub-sampled and expanded from palettes; shadings
// rasterised over their visible area and bled past their edge.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_JPXHeader.h"
#include "CPDF/CPDF_PathList.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_FilterPipe.h"
#include "FILT/FILT_SubSampler.h"
#include "FILT/FILT_TableMapper.h"
#include "FILT/FILT_To8BitFilter.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Filter.h"
#include "REND/REND_BitmapGraphics.h"
#include "REND/REND_CarbonCopyBitmap.h"
#include "SSHD/SSHD_BleedImage.h"
#include "SSHD/SSHD_RenderShading.h"
#include "TENG/iTENG_ImageProcessorCore.h"

namespace {
// Sample bitmaps above this many bytes are refused (a coded error, not an
// allocation the machine cannot serve).
constexpr double kMaxSampleBytes = 1024.0 * 1024.0 * 1024.0;

// The product is taken in double, so it cannot overflow an int, and the negated test refuses NaN
// as well.
void CheckSize(double w, double h, double n) {
    if (!(w >= 1 && h >= 1) || w * h * n > kMaxSampleBytes)
        GLIB_THROW(TENG_Exception, 1227001,
                   "Sample bitmap of " << w << " x " << h << " pixels (" << n << " components) is out of range.");
}
}  // namespace

// Gives samples per unit of the target space along either image axis: the sample count over the
// axis length under m. 600 columns under a = 300, b = 0 give rx = 2. An axis of zero length gives
// 0 instead of a division by zero.
void ImageResolution(int w, int h, const GRPH_Matrix& m, double& rx, double& ry) {
    const double lx = std::hypot(m.a, m.b), ly = std::hypot(m.c, m.d);
    rx = lx > 0 ? w / lx : 0.0;
    ry = ly > 0 ? h / ly : 0.0;
}

// Runs the stream through the pipe, or copies it straight when pipe is null, until dst is full or
// the output is marked ended. The count returned can be below capacity, so callers fill dst
// beforehand.
std::size_t TENG_PumpStream(const GLOB_StreamData& stream, int mode, FILT_FilterPipe* pipe, unsigned char* dst,
                            std::size_t capacity) {
    FILT_FilterBuffer out(dst, static_cast<int>(capacity), false);
    GLOB_StreamReadState state = stream.OpenRead(mode);
    try {
        FILT_FilterBuffer* window = &stream.Read(state);
        int idle = 0;
        while (out.SpaceRemaining() > 0 && !out.IsEndOfData()) {
            // The next Read waits until the window is used up. The positions compared below are
            // taken after it, since window may then point to another buffer.
            if (window->DataAvailable() == 0 && !window->IsEndOfData()) window = &stream.Read(state);
            const unsigned char* readBefore = window->GetReadPosition();
            const unsigned char* writeBefore = out.GetWritePosition();
            if (pipe) {
                pipe->ProcessBytes(*window, out);
            } else {
                const unsigned n = std::min(window->DataAvailable(), out.SpaceRemaining());
                std::memcpy(out.GetWritePosition(), window->GetReadPosition(), n);
                window->Consume(n);
                out.Produce(n);
                if (window->IsEndOfData() && window->DataAvailable() == 0) out.SetEndOfData();
            }
            const bool progress = window->GetReadPosition() != readBefore || out.GetWritePosition() != writeBefore;
            if (progress) {
                idle = 0;
            } else if (window->DataAvailable() == 0 && window->IsEndOfData()) {
                // With the input at its end the pipe still gets 16 turns without progress to hand
                // over what it holds; the 17th ends the loop. While input is still open the limit
                // is 64.
                if (++idle > 16) break;  // the data ended early
            } else if (++idle > 64) {
                break;
            }
        }
    } catch (...) {
        stream.CloseRead(state);
        throw;
    }
    stream.CloseRead(state);
    return out.DataAvailable();
}

// On 1 the decode chain has been appended to the pipe; on 0 nothing was added, as for data without
// filters, with LZW, or with a chain that cannot be built. The result must go to TENG_PumpStream
// with this same pipe, and the call must come before other filters are added, because samples are
// decoded before they are reshaped.
int TENG_StreamReadMode(const GLOB_StreamData& stream, FILT_FilterPipe& pipe) {
    GLOB_Object filter, parms;
    stream.GetFilters(filter, parms);
    if (filter.IsNullHandle() || UsesLzwDecode(filter)) return 0;
    FILT_Filter* chain = GLOB_Filter::BuildChain(filter, parms, 1);
    if (!chain) return 0;
    pipe.AddLast(chain);
    return 1;
}

// Fills q with the parameters of the samples as they leave the pipe, not as they are stored. The
// filter order matters: widen or narrow to 8 bits, sub-sample, then expand the palette, as the
// sub-sampler is set up with the component count before expansion. m is changed in place when a or
// b exceeds 1.
void SetupSampleChain(const CPDF_ImageParams& p, int a, int b, CPDF_ImageParams& q, FILT_FilterPipe& pipe,
                      GRPH_Matrix& m) {
    q = CPDF_ImageParams();
    q.SetImageMask(false);
    const std::string intent = p.GetIntent();
    if (!intent.empty()) q.SetIntent(intent);
    q.SetBitsPerComponent(8);
    const bool mask = p.IsImageMask();
    const CPDF_ColorSpace space = mask ? CPDF_ColorSpace() : p.GetColorSpace();
    const bool indexed = space.GetType() == CPDF_CST_Indexed;
    const int n = mask ? 1 : std::max(1, space.NumComponents());
    const int W = p.GetWidth(), H = p.GetHeight();
    const int bpc = p.GetBitsPerComponent();
    if (bpc == 16) {
        // The high byte of every sample: every other byte of a row.
        pipe.AddLast(new FILT_SubSampler(2 * W * n, H, 1, 2, 1));
    } else if (bpc != 8) {
        auto* widen = new FILT_To8BitFilter();
        widen->SetFormat(W * n, bpc, indexed);
        pipe.AddLast(widen);
    }
    if (a > 1 || b > 1) {
        pipe.AddLast(new FILT_SubSampler(W, H, n, a, b));
        // Rounded up, so a partial last group still gives a sample: W = 10 and a = 3 give qw = 4.
        const int qw = (W + a - 1) / a, qh = (H + b - 1) / b;
        q.SetWidth(qw);
        q.SetHeight(qh);
        const double rx = static_cast<double>(W) / qw, ry = static_cast<double>(H) / qh;
        // With those numbers rx = 2.5 and the matrix widens by 3 / 2.5 = 1.2: four samples of
        // three columns span 12 columns where the image has 10.
        m = GRPH_Matrix(std::ceil(rx) / rx, 0, 0, std::ceil(ry) / ry, 0, 0).Multiply(m);
        // Half of a - 1 source pixels, here 2 / 20 = 0.1 of the unit square, taken through the
        // enlarged matrix.
        double vx = (a - 1) / (2.0 * W), vy = (b - 1) / (2.0 * H);
        m.TransformVector(vx, vy);
        m.e -= vx;
        m.f -= vy;
    } else {
        q.SetWidth(W);
        q.SetHeight(H);
    }
    GLOB_Object decodeObj;
    const bool hasDecode = p.Lookup("Decode", &decodeObj);
    if (indexed) {
        q.SetColorSpace(space.GetBaseSpace());
        const CPDF_DecodeArray decode = p.GetDecodeArray();
        // Decode of an indexed image applies to palette indices, so it goes into the lookup, and q
        // carries the base space without it.
        pipe.AddLast(space.GetIndexed().CreateLookupFilter(hasDecode ? &decode : nullptr));
    } else if (mask) {
        q.SetColorSpace(CPDF_ColorSpace::DeviceGray());
    } else if (hasDecode) {
        q.SetColorSpaceAndDecode(space, p.GetDecodeArray());
    } else {
        q.SetColorSpace(space);
    }
}

void iTENG_ImageProcessorCore::DecodeImage() {
    const CPDF_ImageParams p = m_type == 2 ? m_image.GetParams() : m_inlineParams;
    const GLOB_StreamData stream = m_type == 2 ? m_image.GetStream() : m_inlineData;
    const int W = p.GetWidth(), H = p.GetHeight();
    double rx = 0, ry = 0;
    ImageResolution(W, H, m_gs.GetCTM(), rx, ry);
    m_nativeRes = std::max(rx, ry);
    // The horizontal resolution alone picks the factor for both directions. The 0.97 lets an image
    // slightly below a whole multiple be reduced: rx = 195 at a sampling resolution of 100 gives
    // 195 / 97 = 2.01, so k = 2.
    int k = static_cast<int>(rx / (m_samplingRes * 0.97));
    if (k <= 1) k = 1;
    FILT_FilterPipe pipe;
    // JPEG 2000 data is not decoded here (no filter of ours reads it).
    const bool jpx = CPDF_JPXHeader::IsJPX(stream);
    const int mode = jpx ? 0 : TENG_StreamReadMode(stream, pipe);
    m_sampleMatrix = m_gs.GetCTM();
    SetupSampleChain(p, k, k, m_sampleParams, pipe, m_sampleMatrix);
    // Counted from m_sampleParams, as an indexed image has the components of its base space by
    // now.
    const int n = p.IsImageMask() ? 1 : std::max(1, m_sampleParams.GetColorSpace().NumComponents());
    CheckSize(m_sampleParams.GetWidth(), m_sampleParams.GetHeight(), n);
    ResetBitmap();
    m_bitmap->Allocate(m_sampleParams.GetWidth(), m_sampleParams.GetHeight(), n, 1, 8);
    if (jpx) {
        // The image counts as opaque samples of its size, a middle tone of
        // every component.
        std::memset(m_bitmap->Buffer(), 0x80, m_bitmap->BufferSize() + 8);
        m_bytesDecoded = m_bitmap->BufferSize();
        return;
    }
    // A stream that ends early leaves zero samples, never stale memory.
    std::memset(m_bitmap->Buffer(), 0, m_bitmap->BufferSize() + 8);
    m_bytesDecoded = TENG_PumpStream(stream, mode, &pipe, m_bitmap->Buffer(), m_bitmap->BufferSize() + 8);
}

// Samples the shading over its visible box in the unit space of K, widened by a margin, and hands
// back bitmap, parameters and matrix through the references in raster. T takes the shading to the
// page, K the unit square; r is samples per page unit.
void RasteriseShading(const CPDF_Shading& s, const GRPH_Matrix& K, const GRPH_Matrix& T, double r, double tol,
                      const CPDF_PathList& clips, const TENG_ShadingRaster& raster) {
    std::unique_ptr<REND_FullColorBitmap>& out = raster.bitmap;
    CPDF_ImageParams& params = raster.params;
    GRPH_Matrix& matrix = raster.matrix;
    const GRPH_Matrix Ki = K.Invert();
    const GRPH_Rect sb = s.GetBBox();
    CPDF_PathList region = clips;
    {
        CPDF_Path rect = TENG_RectPath(sb.x0, sb.y0, sb.x1, sb.y1);
        rect.Transform(T);
        region.Append(rect);
    }
    region.Transform(Ki);
    GRPH_Rect box = region.BoundingBox();
    box.Normalize();
    double u1x = K.a, u1y = K.b, u2x = K.c, u2y = K.d;
    const double l1 = std::hypot(u1x, u1y), l2 = std::hypot(u2x, u2y);
    if (l1 <= 0 || l2 <= 0 || r <= 0)
        GLIB_THROW(TENG_Exception, 1227001, "A shading painted under a singular matrix cannot be sampled.");
    u1x /= l1, u1y /= l1, u2x /= l2, u2y /= l2;
    // A margin of 15 page units along either axis of K, brought back to unit space; p1 and p2 do
    // the same for one sample step. With K scaling by 300, r = 2 and a box from 0 to 1, the margin
    // is 0.05, the step 1 / 600 and the width about 660 samples.
    double m1x = 15 * u1x, m1y = 15 * u1y, m2x = 15 * u2x, m2y = 15 * u2y;
    Ki.TransformVector(m1x, m1y);
    Ki.TransformVector(m2x, m2y);
    double p1x = u1x / r, p1y = u1y / r, p2x = u2x / r, p2y = u2y / r;
    Ki.TransformVector(p1x, p1y);
    Ki.TransformVector(p2x, p2y);
    const double m1 = std::hypot(m1x, m1y), m2 = std::hypot(m2x, m2y);
    const double x0 = box.x0 - m1, x1 = box.x1 + m1, y0 = box.y0 - m2, y1 = box.y1 + m2;
    const double wd = std::ceil((x1 - x0) / std::hypot(p1x, p1y)), hd = std::ceil((y1 - y0) / std::hypot(p2x, p2y));
    const CPDF_ColorSpace space = s.GetColorSpace();
    const int n = std::max(1, space.NumComponents());
    // Checked while still double, as casting an out-of-range value to int is undefined.
    CheckSize(wd, hd, n);
    const int W = static_cast<int>(wd), H = static_cast<int>(hd);
    const double sc = std::hypot(K.a, K.b);
    const GRPH_Matrix G(sc, 0, 0, sc, 0, 0);
    GRPH_Rect g(x0, y0, x1, y1);
    g.Transform(G);
    g.Normalize();
    // Maps the scaled box onto W x H pixels with y reversed, so g.y1 lands on row 0. The scale in
    // G cancels out, as J is derived from the box G has scaled.
    const GRPH_Matrix J(W / (g.x1 - g.x0), 0, 0, -H / (g.y1 - g.y0), -g.x0 * W / (g.x1 - g.x0),
                        H * g.y1 / (g.y1 - g.y0));
    out = std::make_unique<REND_FullColorBitmap>();
    out->Allocate(W, H, n, 1, 0);
    out->Clear();
    // Records which pixels the shading painted; the bleed needs this mask to tell them from the
    // ones left empty by Clear.
    REND_CarbonCopyBitmap copy;
    copy.Attach(out.get(), 1);
    REND_BitmapGraphics graphics;
    graphics.SetBitmap(&copy);
    graphics.SetTransform(T.Multiply(Ki).Multiply(G).Multiply(J));
    graphics.SetPatchTolerance(tol > 0 ? tol : 0.5);
    SSHD_RenderShading(graphics, s, true);
    // Sized from the margin in samples: r = 0.5 gives 7 and a window of 16, r = 2 gives 30 and a
    // window of 32, which is also the upper limit.
    const int window = static_cast<int>(15 * r) <= 8 ? 16 : 32;
    const REND_OneBitBitmap mask = copy.Mask();
    SSHD_BleedImage(out->Buffer(), mask.Buffer(), n, W, H, window);
    matrix = GRPH_Matrix(x1 - x0, 0, 0, y1 - y0, x0, y0).Multiply(K);
    params = CPDF_ImageParams(W, H, 8, space);
}

void iTENG_ImageProcessorCore::RenderShading() {
    const double tol = std::max(m_gs.GetFlatness(), 1.0);
    std::unique_ptr<REND_FullColorBitmap> scratch;
    CPDF_ImageParams scratchParams;
    RasteriseShading(m_shading, m_gs.GetCTM(), m_shadingMatrix, m_samplingRes, tol, m_gs.GetClipPathList(),
                     {scratch, scratchParams, m_sampleMatrix});
    FILT_FilterPipe pipe;
    SetupSampleChain(scratchParams, 1, 1, m_sampleParams, pipe, m_sampleMatrix);
    // The raster has 8 bits and is not sub-sampled here, so the pipe stays empty unless the
    // shading's space is indexed. An empty pipe lets the bitmap be taken over without a copy.
    if (pipe.GetFilterCount() > 0) {
        const int n = std::max(1, m_sampleParams.GetColorSpace().NumComponents());
        ResetBitmap();
        m_bitmap->Allocate(m_sampleParams.GetWidth(), m_sampleParams.GetHeight(), n, 1, 0);
        std::memset(m_bitmap->Buffer(), 0, m_bitmap->BufferSize());
        FILT_FilterBuffer in(scratch->Buffer(), static_cast<int>(scratch->BufferSize()), false);
        in.Produce(static_cast<unsigned>(scratch->BufferSize()));
        in.SetEndOfData();
        FILT_FilterBuffer outBuf(m_bitmap->Buffer(), static_cast<int>(m_bitmap->BufferSize()), false);
        for (int guard = 0; guard < 1000000 && outBuf.SpaceRemaining() > 0 && !outBuf.IsEndOfData(); ++guard) {
            const unsigned char* before = outBuf.GetWritePosition();
            pipe.ProcessBytes(in, outBuf);
            if (outBuf.GetWritePosition() == before && in.DataAvailable() == 0) break;
        }
    } else {
        m_bitmap = std::move(scratch);
    }
}
