/*
 * Runs colour values through the stored callback m_convert and writes the answers into new
 * DeviceCMYK objects made in m_doc. Images are converted pixel by pixel and Indexed spaces entry
 * by entry; both end as bytes rounded by ToByte. A shading with a Function goes through
 * SampledFunction, which tabulates the function and the conversion as one; a mesh without a
 * Function is read, converted and written again record by record. The methods share just the
 * source space, the callback and the document, so they need no order of calls. Unsupported sizes
 * or component counts raise a GLIB_Exception before any conversion starts.
 */
#include "CSEP/CSEP_ProcessColorConversion.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_MeshWriter.h"
#include "GLIB/GLIB_Exception.h"
#include "PDFU/PDFU_DeviceGrayObjectUtils.h"

namespace {
// Limits width and height to 1048576 pixels, so the bits of a row (2^20 pixels x 4 components x 16
// bits = 2^26) stay far inside the 64-bit arithmetic of Image.
const int kMaxSide = 1 << 20;
// Bytes of one row of samples the conversion holds at most.
const long long kMaxRowBytes = 1LL << 28;

// Rounds 0 ... 1 to the nearest of 0 ... 255: 0.5 gives floor(128.0) = 128. The test is written as
// !(x > 0) so that NaN also becomes 0; casting NaN or an out-of-range double to a byte would be
// undefined.
unsigned char ToByte(double v) {
    double x = std::floor(v * 255.0 + 0.5);
    if (!(x > 0)) return 0;
    if (x > 255) return 255;
    return static_cast<unsigned char>(x);
}

// Samples are packed with the high bit first and without gaps inside a row. The index counts
// components, not pixels, and must lie within the row, because nothing is checked here.
uint32_t ReadSample(const unsigned char* row, long long index, int bits) {
    long long bit = index * bits;
    const unsigned char* p = row + bit / 8;
    switch (bits) {
        case 8:
            return *p;
        case 16:
            return (static_cast<uint32_t>(p[0]) << 8) | p[1];
        // Two 12-bit samples share three bytes. Sample 0 is byte 0 and the high half of byte 1;
        // sample 1 starts at bit 12, so it is the low half of byte 1 and all of byte 2.
        case 12:
            return (bit % 8) == 0 ? ((static_cast<uint32_t>(p[0]) << 4) | (p[1] >> 4))
                                  : (((static_cast<uint32_t>(p[0]) & 0xF) << 8) | p[1]);
        default: {
            // Widths 1, 2 and 4 divide 8, so a sample lies within one byte. With 2 bits, index 1
            // starts at bit 2 and is shifted down by 8 - 2 - 2 = 4 before masking with 3.
            int shift = 8 - static_cast<int>(bit % 8) - bits;
            return (static_cast<uint32_t>(*p) >> shift) & ((1u << bits) - 1u);
        }
    }
}

// Carries over the entries that still hold after a conversion. Length, Filter and DecodeParms are
// left out in every case, as they describe how the source bytes were stored. Values pass through
// Copy of the target's document, since the source may belong to another one.
void CopyEntriesExcept(const GLOB_Object& from, GLOB_Object& to, std::initializer_list<const char*> skip) {
    GLOB_KeyValueList entries;
    from.GetKeyValues(entries, true);
    for (const auto& kv : entries) {
        bool skipped = kv.first == "Length" || kv.first == "Filter" || kv.first == "DecodeParms";
        for (const char* s : skip)
            if (kv.first == s) skipped = true;
        if (!skipped) to.PutKey(kv.first, to.GetDoc().Copy(kv.second, 0));
    }
}
}  // namespace

// Works on one row at a time, so the working buffers grow with the width and not with the height.
// Data that ends early is no error: the complete rows are kept and a partial last row is dropped.
GLOB_Object CSEP_ProcessColorConversion::Image(const GLOB_Object& image) const {
    CPDF_ImageParams params(image);
    int w = params.GetWidth(), h = params.GetHeight(), b = params.GetBitsPerComponent();
    int n = m_space.NumComponents();
    // Must come before the buffers are sized. The limit of four components also protects the fixed
    // arrays raw and comps, and lets one pixel fit the 64-bit cache key.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || n < 1 || n > 4 ||
        (b != 1 && b != 2 && b != 4 && b != 8 && b != 12 && b != 16))
        GLIB_THROW(GLIB_Exception, 1129002, "Image of " << w << " x " << h << " pixels, " << n << " components of "
                                                        << b << " bits cannot be converted to DeviceCMYK");
    // Each row starts on a byte boundary, so the bits are rounded up: 3 pixels of 3 components at
    // 4 bits are 36 bits and take (36 + 7) / 8 = 5 bytes.
    long long rowBytes = (static_cast<long long>(w) * n * b + 7) / 8;
    if (rowBytes > kMaxRowBytes) GLIB_THROW(GLIB_Exception, 1129002, "Image rows of " << rowBytes << " bytes");
    CPDF_DecodeArray decode = params.GetDecodeArray();
    double maxRaw = std::pow(2.0, b) - 1.0;
    std::vector<double> dmin(static_cast<size_t>(n)), dscale(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double lo = 0.0, hi = 1.0;
        if (params.Lookup("Decode") && i < decode.NumPairs()) lo = decode.GetMin(i), hi = decode.GetMax(i);
        dmin[static_cast<size_t>(i)] = lo;
        // Precomputes the linear map from raw sample to component. Decode [1 0] at 8 bits gives a
        // minimum of 1 and a scale of -1/255, so raw 255 becomes 0 and the component is inverted.
        dscale[static_cast<size_t>(i)] = (hi - lo) / maxRaw;
    }
    GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 1);
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
    std::vector<unsigned char> cmykRow(static_cast<size_t>(w) * 4);
    // Remembers converted pixels by their raw samples, because m_convert may be costly and images
    // repeat colours.
    std::unordered_map<uint64_t, uint32_t> cache;
    GLOB_StreamData data = image.GetStreamData();
    GLOB_StreamReadState state = data.OpenRead(0);
    // Bytes of the current row collected so far; it survives from one block to the next.
    size_t filled = 0;
    int rows = 0;
    double comps[4], cmyk[4];
    try {
        while (rows < h) {
            FILT_FilterBuffer& block = data.Read(state);
            unsigned avail = block.DataAvailable();
            if (avail == 0 && block.IsEndOfData()) break;
            while (avail > 0 && rows < h) {
                // Block and row borders need not meet. With rows of 300 bytes and blocks of 512,
                // the first block completes one row and leaves 212 bytes of the second; the next
                // block then supplies the missing 88.
                size_t take = std::min<size_t>(avail, row.size() - filled);
                std::memcpy(row.data() + filled, block.GetReadPosition(), take);
                block.Consume(static_cast<unsigned>(take));
                avail -= static_cast<unsigned>(take);
                filled += take;
                // The row can be short only when the block is used up, so the outer loop must
                // fetch more data before anything is converted.
                if (filled < row.size()) break;
                filled = 0;
                for (int x = 0; x < w; ++x) {
                    uint64_t key = 0;
                    uint32_t raw[4];
                    for (int i = 0; i < n; ++i) {
                        raw[i] = ReadSample(row.data(), static_cast<long long>(x) * n + i, b);
                        // Sixteen bits per component keep the keys of different pixels apart at
                        // every allowed sample width.
                        key = (key << 16) | raw[i];
                    }
                    uint32_t packed;
                    auto it = cache.find(key);
                    if (it != cache.end()) {
                        packed = it->second;
                    } else {
                        for (int i = 0; i < n; ++i)
                            comps[i] = dmin[static_cast<size_t>(i)] + raw[i] * dscale[static_cast<size_t>(i)];
                        m_convert(comps, cmyk);
                        // Cyan goes into the top byte and black into the lowest. The shifts below
                        // undo this, so the output order is c, m, y, k on any host byte order.
                        packed = static_cast<uint32_t>(ToByte(cmyk[0])) << 24 |
                                 static_cast<uint32_t>(ToByte(cmyk[1])) << 16 |
                                 static_cast<uint32_t>(ToByte(cmyk[2])) << 8 | ToByte(cmyk[3]);
                        // Stops growing at 65536 colours to bound the memory. Later new colours
                        // are still converted, just again at each pixel.
                        if (cache.size() < (1u << 16)) cache.emplace(key, packed);
                    }
                    unsigned char* q = cmykRow.data() + static_cast<size_t>(x) * 4;
                    q[0] = static_cast<unsigned char>(packed >> 24);
                    q[1] = static_cast<unsigned char>(packed >> 16);
                    q[2] = static_cast<unsigned char>(packed >> 8);
                    q[3] = static_cast<unsigned char>(packed);
                }
                out.Write(cmykRow.data(), static_cast<std::int64_t>(cmykRow.size()));
                ++rows;
            }
        }
    } catch (...) {
        // Reading, converting and writing can all throw; the read state is closed on this path too
        // before the error goes on.
        data.CloseRead(state);
        throw;
    }
    data.CloseRead(state);
    out.FinishWriting();
    GLOB_Doc target = m_doc;
    GLOB_Object dict = target.NewDict(8, false);
    dict.PutName("Type", "XObject");
    dict.PutName("Subtype", "Image");
    dict.PutInteger("Width", w);
    // The height is the number of rows written, not the one declared: a source of 100 rows that
    // stops after 40 becomes an image of height 40, so data and dictionary agree.
    dict.PutInteger("Height", rows > 0 ? rows : 1);
    dict.PutName("ColorSpace", "DeviceCMYK");
    dict.PutInteger("BitsPerComponent", 8);
    if (image.Known("Interpolate")) GLOB_Object::CopyKey("Interpolate", image, dict);
    GLOB_Doc doc = m_doc;
    // Without one complete row there is no sample data to wrap, so a constant image is returned
    // and dict is dropped.
    if (rows == 0) return PDFU_DeviceGrayObjectUtils::ConstantImage(static_cast<uint8_t>(255), doc);
    return doc.NewStream(out, dict);
}

// Entry e stays at index e, so the samples or operands that refer to the space need no change. A
// table of 3 RGB entries (9 bytes) becomes one of 12 bytes.
CPDF_ColorSpace CSEP_ProcessColorConversion::IndexedSpace(const CPDF_ColorSpace& indexed) const {
    CPDF_IndexedColorSpace space = indexed.GetIndexed();
    int entries = space.NumEntries();
    int n = m_space.NumComponents();
    if (entries < 1 || entries > 256 || n < 1 || n > 4)
        GLIB_THROW(GLIB_Exception, 1129002, "Indexed colour space of " << entries << " entries over " << n
                                                                      << " components cannot be separated");
    std::string table = space.GetLookupBytes(static_cast<size_t>(entries * n));
    // A short table is refused instead of padded, because the loop below reads exactly entries * n
    // bytes.
    if (table.size() < static_cast<size_t>(entries * n))
        GLIB_THROW(GLIB_Exception, 1129002, "Indexed colour space lookup table has " << table.size()
                                                                                    << " bytes; it needs "
                                                                                    << entries * n);
    // Lookup bytes map onto the base space's component ranges (0 ... 1 for
    // the device and Cal spaces; Lab and ICC ranges through the Decode-like
    // ranges the base reports as its default colour range).
    std::string out(static_cast<size_t>(entries) * 4, '\0');
    double comps[4], cmyk[4];
    for (int e = 0; e < entries; ++e) {
        for (int i = 0; i < n; ++i)
            comps[i] = static_cast<unsigned char>(table[static_cast<size_t>(e * n + i)]) / 255.0;
        // The bytes were scaled to 0 ... 1 above; Lab needs L* in 0 ... 100 and uses a fixed -100
        // ... 100 for a* and b*. Byte 0 of a* becomes -100 and byte 255 becomes 100.
        if (m_space.GetType() == CPDF_CST_Lab) {
            comps[0] *= 100.0;
            comps[1] = comps[1] * 200.0 - 100.0;
            comps[2] = comps[2] * 200.0 - 100.0;
        }
        m_convert(comps, cmyk);
        for (int k = 0; k < 4; ++k) out[static_cast<size_t>(e * 4 + k)] = static_cast<char>(ToByte(cmyk[k]));
    }
    GLOB_Doc doc = m_doc;
    CPDF_IndexedColorSpace result(doc, CPDF_ColorSpace::DeviceCMYK(), entries, GLOB_StreamData(out));
    return CPDF_ColorSpace(result.GetObject(&doc));
}

// Replaces a function by a table of the finished CMYK colours, since the conversion itself cannot
// be written into a shading. Detail finer than one step is lost to interpolation. The caller
// passes 1 or 2 inputs.
GLOB_Object CSEP_ProcessColorConversion::SampledFunction(const GLOB_Object& function, int inputs) const {
    CPDF_Function f(function);
    int outputs = f.GetNumOutputs();
    int n = m_space.NumComponents();
    // More outputs than components are accepted, fewer are not: m_convert expects a full colour of
    // the space in out.
    if (outputs < n || n > 4)
        GLIB_THROW(GLIB_Exception, 1128008, "Function has invalid parameters.");
    std::vector<MATH_Interval> domain = f.GetFunctionCore()->GetDomain();
    if (static_cast<int>(domain.size()) < inputs) GLIB_THROW(GLIB_Exception, 1128008, "Function has invalid parameters.");
    // 256 steps along one input; 64 x 64 over two.
    int steps = inputs == 1 ? 256 : 64;
    std::string samples;
    std::vector<double> in(static_cast<size_t>(inputs)), out(static_cast<size_t>(std::max(outputs, 4)));
    double cmyk[4];
    int total = inputs == 1 ? steps : steps * steps;
    samples.reserve(static_cast<size_t>(total) * 4);
    for (int s = 0; s < total; ++s) {
        // The first input varies fastest, the order a sampled function prescribes. With 64 steps,
        // s = 65 is column 1 of row 1; with one input sy stays 0.
        int sx = s % steps, sy = s / steps;
        // Dividing by steps - 1 puts samples on both ends of the domain. For the domain 0 ... 2
        // and 256 steps, s = 51 gives 0.4 and s = 255 gives exactly 2.
        in[0] = domain[0].first + (domain[0].second - domain[0].first) * sx / (steps - 1);
        if (inputs > 1) in[1] = domain[1].first + (domain[1].second - domain[1].first) * sy / (steps - 1);
        f.Evaluate(in.data(), out.data(), 1);
        m_convert(out.data(), cmyk);
        for (double v : cmyk) samples.push_back(static_cast<char>(ToByte(v)));
    }
    GLOB_Doc doc = m_doc;
    GLOB_Object dict = doc.NewDict(6, false);
    dict.PutInteger("FunctionType", 0);
    GLOB_Object dom = doc.NewArray(2 * inputs, false), size = doc.NewArray(inputs, false);
    for (int i = 0; i < inputs; ++i) {
        dom.PutAt(2 * i, doc.NewReal(domain[static_cast<size_t>(i)].first));
        dom.PutAt(2 * i + 1, doc.NewReal(domain[static_cast<size_t>(i)].second));
        size.PutAt(i, doc.NewInteger(steps));
    }
    dict.PutKey("Domain", dom);
    dict.PutKey("Size", size);
    // A sampled function must have a Range, and its four pairs are what declares four outputs.
    // Encode and Decode are left to their defaults, which fit a table that spans the whole Domain
    // and Range.
    dict.PutKey("Range", doc.ParseObject("[0 1 0 1 0 1 0 1]"));
    dict.PutInteger("BitsPerSample", 8);
    return doc.NewStream(GLOB_StreamData(samples), dict);
}

// The colours sit either in a Function or in the mesh data, and each case is rewritten in its own
// way. Background is given in the source space as well, so it is converted separately at the end.
GLOB_Object CSEP_ProcessColorConversion::Shading(const GLOB_Object& shading) const {
    GLOB_Doc doc = m_doc;
    int type = PDFU_DeviceGrayObjectUtils::ShadingTypeOf(shading);
    int n = m_space.NumComponents();
    if (n < 1 || n > 4) GLIB_THROW(GLIB_Exception, 1129002, "Shading of " << n << " components cannot be converted");
    GLOB_Object function = shading.Get("Function");
    GLOB_Object result;
    if (function.GetType() != GLOB_TypeNull) {
        // The function of a type 1 shading takes x and y; that of the other types takes a single
        // parameter.
        GLOB_Object sampled = SampledFunction(function, type == 1 ? 2 : 1);
        // A mesh with a Function stores parameters instead of colours at its vertices, so its data
        // stays valid unchanged. Types 1 to 3 are plain dictionaries.
        result = type >= 4 ? doc.NewStream(shading.GetStreamData(), GLOB_Object()) : doc.NewDict(8, true);
        CopyEntriesExcept(shading, result, {"Function", "ColorSpace", "Background"});
        result.PutKey("Function", sampled);
    } else {
        // Types 1 to 3 have no mesh data from which colours could be taken instead.
        if (type < 4) throw GLIB_Exception(1128012, "Shading types 1 - 3 require a Function entry.", __FILE__, __LINE__);
        CPDF_MeshEncoding encoding(shading);
        CPDF_DecodeArray ranges = encoding.GetDecodeRanges();
        // Decode holds a pair for x, one for y and one per component, so an RGB mesh needs five.
        if (ranges.NumPairs() < 2 + n)
            GLIB_THROW(GLIB_Exception, 1128006, "Mesh Decode has " << ranges.NumPairs() << " pairs");
        CPDF_DecodeArray out(6);
        out.SetPair(0, ranges.GetMin(0), ranges.GetMax(0));
        out.SetPair(1, ranges.GetMin(1), ranges.GetMax(1));
        // The coordinate ranges are kept so that the geometry does not move; the four colour
        // components use 0 ... 1.
        for (int k = 2; k < 6; ++k) out.SetPair(k, 0.0, 1.0);
        CPDF_MeshEncoding outEncoding(encoding.GetBitsPerFlag(), encoding.GetBitsPerCoordinate(), 8, out,
                                      encoding.GetVerticesPerRow());
        GLOB_StreamData data(GLOB_Object(), GLOB_Object(), 1);
        CPDF_MeshWriter writer(data, outEncoding, CPDF_MeshWriter::kDefaultBufferSize);
        CPDF_MeshReader reader(shading.GetStreamData(), type, encoding);
        CPDF_MeshElement element, converted;
        double comps[4] = {0, 0, 0, 0}, cmyk[4];
        // Points pass through unchanged; just the colours go from n components to four.
        while (reader.ReadVertexRecord(element)) {
            converted.Resize(element.GetRotation(), element.NumPoints(), element.NumColors(), 4);
            for (int p = 0; p < element.NumPoints(); ++p) converted.Point(p) = element.GetPoint(p);
            for (int c = 0; c < element.NumColors(); ++c) {
                CPDF_Color src = element.GetColor(c);
                // A component that the element lacks counts as 0, so comps never keeps a value of
                // the previous colour.
                for (int i = 0; i < n; ++i) comps[i] = i < src.NumComponents() ? src.GetComponent(i) : 0.0;
                m_convert(comps, cmyk);
                for (int k = 0; k < 4; ++k) converted.Color(c).SetComponent(k, cmyk[k]);
            }
            writer.WriteElement(converted);
        }
        // The writer buffers its output: it must be flushed before the data is finished, and both
        // must happen before the stream is made.
        writer.Flush();
        data.FinishWriting();
        result = doc.NewStream(data, GLOB_Object());
        // Decode and BitsPerComponent describe the old colour layout and are written anew below.
        // The coordinate and flag entries can be copied, because outEncoding took them over.
        CopyEntriesExcept(shading, result, {"ColorSpace", "Background", "Decode", "BitsPerComponent"});
        result.PutInteger("BitsPerComponent", 8);
        result.PutKey("Decode", out.ToObject(&doc));
    }
    result.PutName("ColorSpace", "DeviceCMYK");
    GLOB_Object background = shading.Get("Background");
    // A Background with too few values is dropped, and an element that is not a number counts as
    // 0.
    if (background.GetType() == GLOB_TypeArray && background.Length() >= n) {
        double comps[4] = {0, 0, 0, 0}, cmyk[4];
        for (int i = 0; i < n; ++i) {
            GLOB_Object v = background.GetAt(i);
            comps[i] = v.GetType() == GLOB_TypeInteger ? v.GetInteger() : v.GetType() == GLOB_TypeReal ? v.GetReal() : 0;
        }
        m_convert(comps, cmyk);
        GLOB_Object a = doc.NewArray(4, false);
        for (int k = 0; k < 4; ++k) a.PutAt(k, doc.NewReal(cmyk[k]));
        result.PutKey("Background", a);
    }
    return result;
}
