/*
 * Finds which colorants an image paints and appends their names to a list. Each colorant starts as
 * a probe. Spaces without a direct match between components and colorants are answered at once
 * with fixed names, while the others have their samples decoded, passed through the transfer
 * functions and tested against no ink. The clip, the colour-key mask and the palette are tried
 * first, because each can settle probes without reading the stream. Reading stops as soon as no
 * probe is pending.
 */
#include "CPDE/CPDE_ImageSampleColorants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_PaintedColorantProc.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_PathList.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

// Tints this close to zero, on either side, count as no ink, so rounding in the decode or transfer
// step does not report a colorant.
constexpr double kTintZero = 0.000001;
// A row longer than this is refused rather than buffered.
constexpr std::int64_t kMaxRowBytes = std::int64_t(1) << 28;

// One colorant being looked for. While pending is set the samples are still searched for it;
// painted means that its name is reported at the end. Clearing pending alone drops the colorant
// without reporting it.
struct Probe {
    bool pending = false;
    bool painted = false;
    std::string name;
};

bool AnyPending(const std::vector<Probe>& probes) {
    return std::any_of(probes.begin(), probes.end(), [](const Probe& p) { return p.pending; });
}

// The largest raw sample of a given depth, which the decode step maps to the upper end of the
// Decode range: 255 for 8 bits, 15 for 4. From 31 bits on the result stays at 2147483647.
double RawMax(int bpc) { return bpc >= 31 ? 2147483647.0 : static_cast<double>((std::int64_t(1) << bpc) - 1); }

// The value test of one component of the base space.
class ValueTest {
public:
    // The transfer functions are fetched once here, so that the loop over the samples does not
    // look them up for each value.
    ValueTest(const CPDF_ColorSpace& base, const CPDF_GraphicsState& gs) : m_family(base.GetType()) {
        CPDE_GetTransferFunctions(base, gs, m_functions, m_identity);
    }
    // DeviceGray runs from 0 for black to 1 for white, so the value is turned into a tint after
    // the transfer: gray 0.25 gives 0.75 and paints, gray 1 gives 0 and does not. The flip has to
    // come last, because the transfer function expects the gray value itself.
    bool Paints(double v, int j) const {
        if (m_family == CPDF_CST_DeviceGray || m_family == CPDF_CST_DeviceCMYK) {
            // Gray uses the last of the four functions, the one that also serves black in CMYK.
            // The clamp keeps the index inside the array of four.
            int f = m_family == CPDF_CST_DeviceGray ? 3 : std::clamp(j, 0, 3);
            if (!m_identity[f]) {
                double out = v;
                m_functions[f].Evaluate(&v, &out, 1);
                v = out;
            }
            if (m_family == CPDF_CST_DeviceGray) v = 1.0 - v;
        }
        return v < -kTintZero || v > kTintZero;
    }

private:
    int m_family;
    CPDF_Function m_functions[4];
    bool m_identity[4] = {true, true, true, true};
};

// Reads one sample from a row that starts on a byte boundary. Samples of 16 bits have the high
// byte first, and smaller ones are packed from the high bit down. With 4 bits and index 3, the bit
// offset is 12, so byte 1 is read with a shift of 0, which gives its low half.
std::uint32_t SampleAt(const unsigned char* row, std::int64_t index, int bpc) {
    switch (bpc) {
        case 8:
            return row[index];
        case 16:
            return static_cast<std::uint32_t>(row[2 * index] << 8 | row[2 * index + 1]);
        default: {
            std::int64_t bit = index * bpc;
            unsigned byte = row[bit / 8];
            int shift = 8 - bpc - static_cast<int>(bit % 8);
            return (byte >> shift) & ((1u << bpc) - 1u);
        }
    }
}

}  // namespace

CPDF_ColorSpace CPDE_ImageBaseColorSpace(const CPDF_ColorSpace& space) {
    return space.GetType() == CPDF_CST_Indexed ? space.GetBaseSpace() : space;
}

void CPDE_GetTransferFunctions(const CPDF_ColorSpace& space, const CPDF_GraphicsState& gs, CPDF_Function functions[4],
                               bool identity[4]) {
    for (int i = 0; i < 4; ++i) identity[i] = true;
    int family = space.GetType();
    // Other families keep four identity flags. The flags must be checked before a function is
    // used, since the entries of functions are left untouched where the flag stays true.
    if (family != CPDF_CST_DeviceGray && family != CPDF_CST_DeviceCMYK) return;
    const GLOB_Object& tr = gs.GetTransfer();
    auto isFunction = [](const GLOB_Object& o) {
        int t = o.GetType();
        return t == GLOB_TypeDict || t == GLOB_TypeStream;
    };
    if (tr.GetType() == GLOB_TypeArray) {
        // Entries that are not functions, such as names, stay identity, and so do the places an
        // array of fewer than four entries does not fill.
        for (int i = 0; i < 4 && i < tr.Length(); ++i) {
            GLOB_Object e = tr.GetAt(i);
            if (!isFunction(e)) continue;
            functions[i] = CPDF_Function(e);
            identity[i] = false;
        }
        return;
    }
    if (!isFunction(tr)) return;
    CPDF_Function f(tr);
    // A single function serves all four places, so callers can index by component without asking
    // which form the transfer entry had.
    for (int i = 0; i < 4; ++i) {
        functions[i] = f;
        identity[i] = false;
    }
}

double CPDE_DecodeImageSample(double raw, int component, const CPDE_Element& image) {
    CPDF_ImageParams params = image.AsImage()->GetParams();
    CPDF_DecodeArray decode = params.GetDecodeArray();
    if (component < 0 || component >= decode.NumPairs())
        GLIB_THROW(CPDF_Exception, 1128009, "Decode array has no entry for image component " << component);
    double dmin = decode.GetMin(component), dmax = decode.GetMax(component);
    // A linear map from 0..RawMax to the Decode range. An 8-bit sample of 51 gives 0.2 under
    // Decode 0 1, and 0.8 under the inverted Decode 1 0.
    return dmin + (dmax - dmin) * raw / RawMax(params.GetBitsPerComponent());
}

double CPDE_TransferImageValue(double value, int component, const CPDE_Element& image) {
    CPDF_ColorSpace base = CPDE_ImageBaseColorSpace(image.AsImage()->GetParams().GetColorSpace());
    int family = base.GetType();
    if (family != CPDF_CST_DeviceGray && family != CPDF_CST_DeviceCMYK) return value;
    CPDF_Function functions[4];
    bool identity[4];
    CPDE_GetTransferFunctions(base, image.GraphicsState(), functions, identity);
    // The same choice of function as in ValueTest::Paints. The two must stay in step, or mask
    // bounds and samples would be judged by different curves.
    int f = family == CPDF_CST_DeviceGray ? 3 : std::clamp(component, 0, 3);
    if (identity[f]) return value;
    double out = value;
    functions[f].Evaluate(&value, &out, 1);
    return out;
}

double CPDE_DecodeMaskBound(double raw, int component, const CPDE_Element& image) {
    return CPDE_TransferImageValue(CPDE_DecodeImageSample(raw, component, image), component, image);
}

bool CPDE_IsNoInkMaskBound(double raw, int component, const CPDE_Element& image) {
    CPDF_ColorSpace base = CPDE_ImageBaseColorSpace(image.AsImage()->GetParams().GetColorSpace());
    double noInk = base.GetType() == CPDF_CST_DeviceGray ? 1.0 : 0.0;
    // The comparison is exact, without the tolerance used for samples. With Decode 0 1 and no
    // transfer, an 8-bit DeviceGray bound of 255 decodes to 1 and is no ink, while 254 is not.
    return CPDE_DecodeMaskBound(raw, component, image) == noInk;
}

void CPDE_AddImageSampleColorants(const CPDE_Element& element, std::vector<std::string>& result) {
    const CPDE_ImageElementBase* image = element.AsImage();
    if (!image) return;
    const CPDF_GraphicsState& gs = element.GraphicsState();

    // 1. An image the clip hides entirely paints nothing.
    GRPH_Rect box = element.BoundingBox(true);
    const CPDF_PathList& clip = gs.GetClipPathList();
    for (unsigned i = 0; i < clip.Count(); ++i) {
        // Only bounding boxes are compared, so an image that lies inside the box of a clip path
        // but outside its outline still goes on to the sample test.
        if (!box.Intersect(clip.At(i).BoundingBox()) || box.IsEmpty()) return;
    }
    if (box.IsEmpty()) return;

    CPDF_ImageParams params = image->GetParams();
    CPDF_ColorSpace space = params.GetColorSpace();
    CPDF_ColorSpace base = CPDE_ImageBaseColorSpace(space);
    const bool indexed = space.GetType() == CPDF_CST_Indexed;

    // 2-3. The probes.
    std::vector<Probe> probes;
    // The order of the probes matters: probe j stands for component j of the base space, and the
    // palette and sample loops below pair them by index alone.
    bool readSamples = true;
    switch (base.GetType()) {
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_DeviceGray:
        case CPDF_CST_Separation:
        case CPDF_CST_DeviceN:
            for (const std::string& name : CPDE_ConversionColorantsOrProcess(base)) probes.push_back({true, false, name});
            break;
        case CPDF_CST_DeviceRGB:
        case CPDF_CST_ICCBased:
        case CPDF_CST_CalRGB:
        case CPDF_CST_Lab:
            // These names are taken as painted whatever the samples hold, because the components
            // of such a space do not stand for the four process colorants one by one.
            for (const std::string& name : CPDE_PaintedColorantProc::FallbackColorants())
                probes.push_back({true, true, name});
            readSamples = false;
            break;
        case CPDF_CST_CalGray:
            probes.push_back({true, true, "Black"});
            readSamples = false;
            break;
        // Any other family leaves the probe list empty, so the image adds no names.
        default:
            readSamples = false;
            break;
    }
    // 4. What is known already, or never listed, is not looked for.
    for (Probe& p : probes) {
        // The probe is switched off but kept in the list, since removing it would shift the later
        // probes away from their components.
        if (p.name == "All" || p.name == "None" || std::find(result.begin(), result.end(), p.name) != result.end())
            p.pending = p.painted = false;
    }

    if (readSamples && AnyPending(probes)) {
        const int bpc = params.GetBitsPerComponent();
        if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)
            GLIB_THROW(CPDF_Exception, 1128009, "Image has an unusable BitsPerComponent " << bpc);
        // An Indexed image stores one value per pixel, the palette index, however many components
        // its base space has.
        const int components = indexed ? 1 : base.NumComponents();
        const std::int64_t width = params.GetWidth();
        const std::int64_t height = params.GetHeight();
        // Leaving early here or in the steps below loses no result: whenever samples are to be
        // read, the probes start with painted unset, and only the sample loop sets it.
        if (components <= 0 || width <= 0 || height <= 0) return;
        ValueTest test(base, gs);

        // 5. A colour-key mask.
        std::vector<std::int64_t> mask;
        const CPDE_ImageXObjectElement* xobject = element.AsImageXObject();
        // Only image XObjects are asked for a colour-key mask; for an inline image the mask stays
        // empty and no sample is skipped.
        if (xobject && xobject->XObject().GetMaskKind() == CPDF_IMK_MaskByColor) {
            GLOB_Object m = params.Get("Mask");
            bool noInkOnly = true;
            // Bounds come in pairs of minimum and maximum, so i / 2 is the component: entries 0
            // and 1 belong to component 0, entries 2 and 3 to component 1.
            for (int i = 0; i < m.Length(); ++i) {
                GLOB_Object v = m.GetAt(i);
                mask.push_back(v.GetType() == GLOB_TypeInteger ? v.GetInteger() : static_cast<std::int64_t>(v.GetReal()));
                if (!CPDE_IsNoInkMaskBound(static_cast<double>(mask.back()), i / 2, element)) noInkOnly = false;
            }
            // The mask is dropped when every bound comes out as no ink. It is also dropped when it
            // holds fewer than two bounds per component, because the sample loop reads mask[2c]
            // and mask[2c + 1] without a further check.
            if (noInkOnly || static_cast<int>(mask.size()) < 2 * components) {
                mask.clear();
            } else {
                for (std::size_t k = 0; 2 * k + 1 < mask.size() && k < probes.size(); ++k)
                    if (mask[2 * k] == 0 && mask[2 * k + 1] == 255) probes[k].pending = false;
                if (!AnyPending(probes)) return;
            }
        }

        // 6. A palette that cannot paint a colorant needs no look for it.
        CPDF_IndexedColorSpace palette = indexed ? space.GetIndexed() : CPDF_IndexedColorSpace(GLOB_Object());
        std::vector<CPDF_Color> colors;
        // The colours are looked up once and kept, so the sample loop only indexes the vector. A
        // probe stays pending only if some palette entry has a painting value for it. An empty
        // palette therefore closes all the probes and the stream is never opened.
        if (indexed) {
            int entries = palette.NumEntries();
            std::vector<bool> canPaint(probes.size(), false);
            for (int p = 0; p < entries; ++p) {
                colors.push_back(palette.LookupColor(p));
                const CPDF_Color& c = colors.back();
                for (std::size_t j = 0; j < probes.size() && static_cast<int>(j) < c.NumComponents(); ++j)
                    if (probes[j].pending && !canPaint[j] && test.Paints(c.GetComponent(static_cast<int>(j)),
                                                                         static_cast<int>(j)))
                        canPaint[j] = true;
            }
            for (std::size_t j = 0; j < probes.size(); ++j)
                if (!canPaint[j]) probes[j].pending = false;
            if (!AnyPending(probes)) return;
        }

        // 7. The samples, row by row, until nothing is left to look for.
        CPDF_DecodeArray decode = params.GetDecodeArray();
        // Checked before the loop, which calls GetMin and GetMax for each component.
        if (decode.NumPairs() < components)
            GLIB_THROW(CPDF_Exception, 1128009, "Decode array is too short for the image's components");
        // Rows are padded to whole bytes: 10 pixels of one 1-bit component take 10 bits and so 2
        // bytes.
        const std::int64_t rowBytes = (width * components * bpc + 7) / 8;
        if (rowBytes > kMaxRowBytes) GLIB_THROW(CPDF_Exception, 1128009, "Image rows are too long: " << rowBytes);
        const double rawMax = RawMax(bpc);
        std::string row;
        std::int64_t rows = 0;
        std::vector<double> values(static_cast<std::size_t>(components));
        GLOB_StreamData data = image->GetStreamData();
        GLOB_StreamReadState state = data.OpenRead(0);
        // The read state is closed on both ways out, so an exception from the filters or from a
        // transfer function does not leave the stream open.
        try {
            while (AnyPending(probes) && rows < height) {
                FILT_FilterBuffer& buf = data.Read(state);
                std::size_t n = buf.DataAvailable();
                // Data that ends early ends the search without an error, and what the complete
                // rows have shown still counts. A last partial row is not looked at.
                if (n == 0) break;
                // The buffers of the stream need not end where a row ends, so bytes are gathered
                // here until at least one whole row is present.
                row.append(reinterpret_cast<const char*>(buf.GetReadPosition()), n);
                buf.Consume(static_cast<unsigned>(n));
                std::size_t offset = 0;
                while (row.size() - offset >= static_cast<std::size_t>(rowBytes) && rows < height &&
                       AnyPending(probes)) {
                    const unsigned char* r = reinterpret_cast<const unsigned char*>(row.data()) + offset;
                    for (std::int64_t x = 0; x < width && AnyPending(probes); ++x) {
                        // A pixel is masked only if all of its components lie within their bounds,
                        // both ends included. The first component outside clears the flag, but the
                        // loop goes on because the remaining values are still needed. The bounds
                        // are compared with the raw samples, not with the decoded ones.
                        bool masked = !mask.empty();
                        for (int c = 0; c < components; ++c) {
                            std::uint32_t raw = SampleAt(r, x * components + c, bpc);
                            if (masked && (raw < mask[static_cast<std::size_t>(2 * c)] ||
                                           raw > mask[static_cast<std::size_t>(2 * c + 1)]))
                                masked = false;
                            values[static_cast<std::size_t>(c)] =
                                decode.GetMin(c) + (decode.GetMax(c) - decode.GetMin(c)) * raw / rawMax;
                        }
                        if (masked) continue;
                        const double* v = values.data();
                        int count = components;
                        if (indexed) {
                            // For Indexed images the decoded value is the palette index, with its
                            // fraction cut off: 2.9 selects entry 2. The negated test also turns
                            // away a NaN, and a pixel whose index is outside the palette is
                            // skipped.
                            double index = std::trunc(values[0]);
                            if (!(index >= 0) || index >= static_cast<double>(colors.size())) continue;
                            const CPDF_Color& c = colors[static_cast<std::size_t>(index)];
                            v = c.GetComponents();
                            count = c.NumComponents();
                        }
                        for (int j = 0; j < count && j < static_cast<int>(probes.size()); ++j) {
                            Probe& p = probes[static_cast<std::size_t>(j)];
                            if (p.pending && test.Paints(v[j], j)) {
                                p.painted = true;
                                p.pending = false;
                            }
                        }
                    }
                    offset += static_cast<std::size_t>(rowBytes);
                    ++rows;
                }
                // Only the rows already examined are removed; the start of an unfinished row stays
                // in front of the next buffer.
                row.erase(0, offset);
            }
        } catch (...) {
            data.CloseRead(state);
            throw;
        }
        data.CloseRead(state);
    }

    // 8. What was found painted.
    for (const Probe& p : probes)
        if (p.painted) CPDE_PaintedColorantProc::AddName(result, p.name);
}
