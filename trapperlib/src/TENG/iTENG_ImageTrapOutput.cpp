// Traps over sampled objects: the inks the samples supply are written as
// images cut from the sample bitmap and recoloured into the trap's inks, the
// others as flat tints.
#include <algorithm>
#include <cmath>
#include <string>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "FILT/FILT_ComponentFilter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_FilterPipe.h"
#include "FILT/FILT_MarginAdjuster.h"
#include "FILT/FILT_RegionFilter.h"
#include "FILT/FILT_TableMapper.h"
#include "GLIB/GLIB_Exception.h"
#include "TENG/iTENG_ImageProcessorCore.h"

int NormalizeSample(double value, double low, double high, int n) {
    const double t = high != low ? (value - low) / (high - low) : 0.0;
    if (t <= 0) return 0;
    if (t >= 1) return n;
    return static_cast<int>(t * n + 0.5);
}

std::string AddImageResource(CPDF_ResourcesDict& resources, const GLOB_Object& image, const std::string& prefix) {
    resources.EnsureDict();
    return resources.AddXObject(image, prefix);
}

// Gives a pixel region of a w x h image the matrix that keeps it where it lay. Rows count from the
// top but the unit square from the bottom: h = 50, y0 = 5 and rh = 10 give dy = 35 / 50 = 0.7. x0
// and y0 may be negative, as MakeTrapImage passes regions with margins.
GRPH_Matrix RegionMatrix(const GRPH_Matrix& m, int w, int h, int x0, int y0, int rw, int rh) {
    if (x0 == 0 && y0 == 0 && rw == w && rh == h) return m;
    GRPH_Matrix r = GRPH_Matrix(static_cast<double>(rw) / w, 0, 0, static_cast<double>(rh) / h, 0, 0).Multiply(m);
    double dx = static_cast<double>(x0) / w, dy = static_cast<double>(h - y0 - rh) / h;
    m.TransformVector(dx, dy);
    r.e += dx;
    r.f += dy;
    return r;
}

// trap is in its final place, offset included. Inks the samples supply go into images of up to
// eight inks; the others go into one flat trap written before them.
void iTENG_ImageProcessorCore::WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                                         const TENG_ColourEntries& trapInks, const CPDF_Color* weights,
                                         CPDF_ResourcesDict& resources, TENG_ElementList& out) {
    RequestResolution(dpi);
    if (!m_decoded) LoadSamples();
    out.clear();
    TENG_ColourEntries image = trapInks;
    const std::size_t n = std::min(trapInks.size(), m_inkMap.size());
    if (!m_allInks) {
        TENG_ColourEntries flat(trapInks.size(), TENG_InkValue{});
        bool moved = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!trapInks[i].InUse()) continue;
            const bool zeroWeight = weights && static_cast<int>(i) < weights->NumComponents() &&
                                    std::fabs(weights->GetComponent(static_cast<int>(i))) <= GRPH_Tolerance;
            // With zero weight the blend in MakeTrapImage gives the trap tint whatever the sample
            // holds, so a flat tint does the same without an image.
            if (m_inkMap[i] < 0 || zeroWeight) {
                image[i].flags &= ~TPDF_TrapInk::kInUse;
                flat[i] = trapInks[i];
                moved = true;
            }
        }
        if (moved) WriteFlatTrap(trap, offset, flat, resources, out);
    }
    // The samples lie where the object was before the shift, so the trap moves back by offset
    // before its bounds are taken in the unit square.
    CPDF_Path moved = trap;
    moved.Transform(GRPH_Matrix(1, 0, 0, 1, -offset.x, -offset.y));
    GRPH_Rect box = TENG_MappedBounds(moved, GetInverseMatrix());
    box.Normalize();
    TENG_ColourEntries batch(trapInks.size(), TENG_InkValue{});
    int count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (image[i].InUse() && m_inkMap[i] >= 0) {
            batch[i] = image[i];
            ++count;
        }
        // Flushed at eight inks and at the last one: ten supplied inks give an image of eight and
        // one of two.
        if (count == 8 || (i == n - 1 && count > 0)) {
            CPDE_Element e = MakeTrapImage(box, offset, flags, batch, weights, resources);
            if (!e.IsEmpty()) {
                // The image covers whole pixels around the trap's bounding box; the clip cuts it
                // to the trap's shape.
                e.GraphicsState().AddClipPath(trap);
                out.push_back(e);
            }
            batch.assign(trapInks.size(), TENG_InkValue{});
            count = 0;
        }
    }
}

// Picks the colour space for a batch and marks in kept the sample components it uses. Returns
// false when no ink of the batch has a component.
bool iTENG_ImageProcessorCore::SetupTrapColorSpace(const TENG_ColourEntries& batch, CPDF_ResourcesDict& resources,
                                                   CPDF_ColorSpace& space, std::vector<unsigned char>& kept) {
    const int n = m_bitmap->NumComponents();
    kept.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
    std::vector<std::string> names;
    std::vector<CPDF_Color> cmyk;
    std::vector<std::string> byComponent(kept.size());
    std::vector<CPDF_Color> cmykByComponent(kept.size(), CPDF_Color(4));
    for (std::size_t i = 0; i < batch.size() && i < m_inkMap.size(); ++i) {
        if (!batch[i].InUse()) continue;
        const int k = m_allInks ? 0 : m_inkMap[i];
        if (k < 0 || k >= n) continue;
        kept[static_cast<std::size_t>(k)] = 1;
        if (m_allInks) {
            names.push_back(m_inkNames[i]);
            cmyk.push_back(m_inkCMYK[i]);
        } else {
            // Collected by component, since inks may map in another order than the samples: with
            // ink 0 on component 2 and ink 1 on component 0, ink 1 must be named first to match
            // the kept samples.
            byComponent[static_cast<std::size_t>(k)] = m_inkNames[i];
            cmykByComponent[static_cast<std::size_t>(k)] = m_inkCMYK[i];
        }
    }
    if (!m_allInks)
        for (std::size_t k = 0; k < kept.size(); ++k)
            if (kept[k]) {
                names.push_back(byComponent[k]);
                cmyk.push_back(cmykByComponent[k]);
            }
    const std::size_t compare = m_allInks ? m_inkNames.size() : static_cast<std::size_t>(n);
    // With the full set in use the samples' own space still fits, and no new one is built.
    if (names.size() == compare && !names.empty()) {
        space = m_sampleParams.GetColorSpace();
        return true;
    }
    if (names.empty()) return false;
    space = CreateInkColorSpace(names, cmyk, resources);
    if (m_allInks && names.size() >= 2) {
        // Entry v holds v for each ink, such as 128, 128, 128 for three inks, so a single sample
        // component drives them all.
        std::string lookup(256 * names.size(), '\0');
        for (std::size_t v = 0; v < 256; ++v)
            for (std::size_t j = 0; j < names.size(); ++j) lookup[v * names.size() + j] = static_cast<char>(v);
        GLOB_Doc doc = resources.GetObject().GetDoc();
        space = CPDF_ColorSpace(CPDF_IndexedColorSpace(doc, space, 255, GLOB_StreamData(lookup)));
    }
    return true;
}

// Cuts the pixels under box, a rectangle in the unit square, from the bitmap and recolours them.
// The filters run in the order region, components, margin, weights, because the later ones are set
// up with the size or component count the earlier ones leave.
CPDE_Element iTENG_ImageProcessorCore::MakeTrapImage(const GRPH_Rect& box, const GRPH_Point& offset, int flags,
                                                     const TENG_ColourEntries& batch, const CPDF_Color* weights,
                                                     CPDF_ResourcesDict& resources) {
    CPDF_ColorSpace space;
    std::vector<unsigned char> kept;
    if (!SetupTrapColorSpace(batch, resources, space, kept)) return CPDE_Element();
    const int W = m_bitmap->Width(), H = m_bitmap->Height(), n = m_bitmap->NumComponents();
    // First and last pixel, both inclusive, before clamping. For W = 100 and x from -0.035 to
    // 0.205 they are -4 and 20, which gives c0 = 0, c1 = 20, left = 4 and an image 25 columns
    // wide. The max with c0 keeps one column when the box misses the bitmap.
    const int rc0 = static_cast<int>(std::floor(box.x0 * W)), rc1 = static_cast<int>(std::ceil(box.x1 * W)) - 1;
    const int rr0 = static_cast<int>(std::floor((1 - box.y1) * H)), rr1 = static_cast<int>(std::ceil((1 - box.y0) * H)) - 1;
    const int c0 = std::clamp(rc0, 0, W - 1), r0 = std::clamp(rr0, 0, H - 1);
    const int c1 = std::clamp(std::max(rc1, c0), c0, W - 1), r1 = std::clamp(std::max(rr1, r0), r0, H - 1);
    const int left = std::max(0, c0 - rc0), right = std::max(0, rc1 - c1);
    const int top = std::max(0, r0 - rr0), bottom = std::max(0, rr1 - r1);
    const int rw = c1 - c0 + 1, rh = r1 - r0 + 1;
    const bool indexed = space.GetType() == CPDF_CST_Indexed;
    int comps = n;
    CPDF_DecodeArray decode = m_decode;
    FILT_FilterPipe pipe;
    if (rw != W || rh != H) pipe.AddLast(new FILT_RegionFilter(W, H, n, c0, r0, rw, rh));
    const int spaceComps = indexed ? 1 : std::max(1, space.NumComponents());
    std::vector<int> keptIndex;
    for (int k = 0; k < n; ++k)
        if (kept[static_cast<std::size_t>(k)]) keptIndex.push_back(k);
    // The Decode pairs must follow the components that stay: with 0 and 2 kept of four, pairs 0
    // and 2 become pairs 0 and 1.
    if (spaceComps < n) {
        pipe.AddLast(new FILT_ComponentFilter(kept));
        comps = static_cast<int>(keptIndex.size());
        CPDF_DecodeArray d(comps);
        for (int j = 0; j < comps; ++j)
            d.SetPair(j, m_decode.GetMin(keptIndex[static_cast<std::size_t>(j)]),
                      m_decode.GetMax(keptIndex[static_cast<std::size_t>(j)]));
        decode = d;
    } else {
        keptIndex.clear();
        for (int k = 0; k < n; ++k) keptIndex.push_back(k);
    }
    if (left || right || top || bottom) pipe.AddLast(new FILT_MarginAdjuster(rw, rh, comps, left, right, top, bottom));
    const int iw = rw + left + right, ih = rh + top + bottom;
    // Weights: per kept component, the trap tint and the weight of its first ink.
    std::vector<unsigned char> table;
    if (weights) {
        std::vector<double> t(static_cast<std::size_t>(comps), 0.0), w(static_cast<std::size_t>(comps), 1.0);
        bool change = false;
        for (int j = 0; j < comps; ++j) {
            const int k = keptIndex[static_cast<std::size_t>(j)];
            for (std::size_t i = 0; i < m_inkMap.size(); ++i)
                if ((m_allInks ? 0 : m_inkMap[i]) == k) {
                    // On inverted gray more ink is a lower value, so the tint is turned round, and
                    // below the smaller result wins instead of the larger.
                    t[static_cast<std::size_t>(j)] = m_grayInverted ? 1 - batch[i].tint : batch[i].tint;
                    w[static_cast<std::size_t>(j)] =
                        static_cast<int>(i) < weights->NumComponents() ? weights->GetComponent(static_cast<int>(i)) : 1;
                    break;
                }
            if (std::fabs(t[static_cast<std::size_t>(j)]) > GRPH_Tolerance ||
                std::fabs(w[static_cast<std::size_t>(j)] - 1) > GRPH_Tolerance)
                change = true;
        }
        if (change) {
            table.assign(256 * static_cast<std::size_t>(comps), 0);
            for (int v = 0; v < 256; ++v)
                for (int j = 0; j < comps; ++j) {
                    const double lo = decode.GetMin(j), hi = decode.GetMax(j);
                    const double s = lo + v * (hi - lo) / 255.0;
                    const double tk = t[static_cast<std::size_t>(j)], wk = w[static_cast<std::size_t>(j)];
                    // Weight 1 gives the sample, weight 0 the trap tint, and the next line keeps
                    // the result from carrying less ink than that tint. With tk = 0.2, wk = 0.5
                    // and Decode 0 to 1, v = 255 gives 0.6 and entry 153; v = 0 gives 0.1, raised
                    // to 0.2 and entry 51.
                    const double x = tk + (s - tk) * wk;
                    const double y = m_grayInverted ? std::min(tk, x) : std::max(tk, x);
                    table[static_cast<std::size_t>(v * comps + j)] = static_cast<unsigned char>(NormalizeSample(y, lo, hi, 255));
                }
            // An indexed space takes the table through its palette below instead, so the samples
            // stay indices.
            if (!indexed) pipe.AddLast(new FILT_TableMapper(table.data(), 256, comps, 1, false));
        }
    }
    if (indexed) {
        // One sample reaches every listed ink through the palette: the
        // sample's Decode and the weights go into the palette's entries.
        const CPDF_ColorSpace base = space.GetBaseSpace();
        const auto m = static_cast<std::size_t>(std::max(1, base.NumComponents()));
        const bool hasDecode = m_sampleParams.Lookup("Decode");
        std::string lookup(256 * m, '\0');
        for (int v = 0; v < 256; ++v) {
            int value = v;
            if (hasDecode) value = NormalizeSample(decode.GetMin(0) + (decode.GetMax(0) - decode.GetMin(0)) * v / 255.0, 0, 1, 255);
            if (!table.empty()) value = table[static_cast<std::size_t>(value)];
            for (std::size_t j = 0; j < m; ++j) lookup[static_cast<std::size_t>(v) * m + j] = static_cast<char>(value);
        }
        if (hasDecode || !table.empty()) {
            resources.EnsureDict();
            GLOB_Doc indexedDoc = resources.GetObject().GetDoc();
            space = CPDF_ColorSpace(CPDF_IndexedColorSpace(indexedDoc, base, 255, GLOB_StreamData(lookup)));
        }
    }
    CPDF_ImageParams params(iw, ih, 8, space);
    const std::string intent = m_sampleParams.GetIntent();
    if (!intent.empty()) params.SetIntent(intent);
    if (!(flags & kTENG_TrapNoInterpolate)) params.SetInterpolate(true);
    // For an indexed space Decode is already in the palette entries and must not apply twice.
    if (m_sampleParams.Lookup("Decode") && !indexed) params.SetDecode(decode);
    // The samples under the box, through the pipe.
    std::string bytes(static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih) * static_cast<std::size_t>(comps),
                      '\0');
    FILT_FilterBuffer in(m_bitmap->Buffer(), static_cast<int>(m_bitmap->BufferSize()), false);
    in.Produce(static_cast<unsigned>(m_bitmap->BufferSize()));
    in.SetEndOfData();
    FILT_FilterBuffer outBuf(bytes.data(), static_cast<int>(bytes.size()), false);
    for (int guard = 0; guard < 1000000 && outBuf.SpaceRemaining() > 0 && !outBuf.IsEndOfData(); ++guard) {
        const unsigned char* before = outBuf.GetWritePosition();
        const unsigned char* readBefore = in.GetReadPosition();
        pipe.ProcessBytes(in, outBuf);
        // A turn that neither reads nor writes ends the loop; bytes not reached stay zero.
        if (outBuf.GetWritePosition() == before && in.GetReadPosition() == readBefore) break;
    }
    resources.EnsureDict();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    CPDF_Image img(doc, GLOB_StreamData(bytes), params, false);
    const std::string name = AddImageResource(resources, img.GetObject(), "Im");
    CPDF_GraphicsState gs = m_gs;
    gs.MakeUnique();
    // The object's own clip is dropped; WriteTrap clips to the trap instead.
    gs.ResetClipPath();
    // Uses the corner before clamping, since the margins are part of the image: in the example
    // above it starts at column -4.
    gs.SetCTM(TENG_Shifted(RegionMatrix(m_sampleMatrix, W, H, rc0, rr0, iw, ih), offset));
    // Overprint preserves the inks this image does not name, which other batches or the flat trap
    // may paint over the same area.
    gs.SetFillOverprint(true);
    return CPDE_Element::MakeImageXObject(name, img.GetObject(), gs, CPDF_MarksList(), resources);
}
