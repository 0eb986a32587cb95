/*
 * Takes functions and shadings with n colour values apart into n objects with one gray value each.
 * SliceFunction chooses by function type, calls itself for arrays and stitching functions, hands
 * sampled and calculator functions to their own methods, and then adds the entries common to all
 * types. SliceShading slices the shading's Function or, for a mesh without one, rewrites the
 * vertex data per component. RunSplit pumps a reader through a splitter into one writer per
 * component; the image code reaches it through SplitByteSamples.
 */
#include "CSEP/CSEP_SliceConverter.h"

#include <memory>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_FunctionCore.h"
#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_MeshWriter.h"
#include "CPDF/CPDF_Shading.h"
#include "CSEP/iCSEP_Splitter.h"
#include "FILT/FILT_SplitBitStream.h"
#include "FILT/FILT_SplitByteStream.h"
#include "FILT/FILT_To8BitFilter.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectMultiWriter.h"
#include "GLOB/GLOB_StreamLexer.h"
#include "GLOB/iGLOB_StreamDataLexerSource.h"
#include "PDFU/PDFU_DeviceGrayObjectUtils.h"

namespace {
const int kFunctionError = 1128008;

[[noreturn]] void InvalidParameters() {
    throw GLIB_Exception(kFunctionError, "Function has invalid parameters.", __FILE__, __LINE__);
}

bool IsNumber(const GLOB_Object& o) { return o.GetType() == GLOB_TypeInteger || o.GetType() == GLOB_TypeReal; }

// Accepts integers and reals alike and throws for other types. The index is not checked, so a
// caller must first make sure that the array is long enough.
double NumberAt(const GLOB_Object& array, int i) {
    GLOB_Object v = array.GetAt(i);
    if (!IsNumber(v)) InvalidParameters();
    return v.GetType() == GLOB_TypeInteger ? v.GetInteger() : v.GetReal();
}

GLOB_Object RealPair(GLOB_Doc& doc, double a, double b) {
    GLOB_Object pair = doc.NewArray(2, false);
    pair.PutAt(0, doc.NewReal(a));
    pair.PutAt(1, doc.NewReal(b));
    return pair;
}

void CopyIfKnown(const GLOB_Object& from, GLOB_Object& to, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (from.Known(k)) GLOB_Object::CopyKey(k, from, to);
}

class ByteSplitter : public iCSEP_Splitter {
public:
    ByteSplitter(int outputs, int bytes, bool complement) { m_split.Setup(outputs, bytes, complement); }
    void Process(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) override { m_split.Process(in, outputs); }

private:
    FILT_SplitByteStream m_split;
};

// FILT_SplitBitStream is given no complement flag, so this class keeps the flag and reports it
// through ComplementsOutput for RunSplit to act on. ByteSplitter passes its flag on to the filter
// instead.
class BitSplitter : public iCSEP_Splitter {
public:
    BitSplitter(int outputs, int bits, bool complement) : m_complement(complement) { m_split.Init(outputs, bits, -1); }
    void Process(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs) override { m_split.Process(in, outputs); }
    bool ComplementsOutput() const override { return m_complement; }

private:
    FILT_SplitBitStream m_split;
    bool m_complement;
};
}  // namespace

// ---------------------------------------------------------------------------
// Splitters.

void CSEP_SliceConverter::RunSplit(GLOB_FilteredStreamReader& reader, std::vector<GLOB_FilteredStreamWriter>& writers,
                                   iCSEP_Splitter& splitter) {
    size_t n = writers.size();
    std::vector<FILT_FilterBuffer> outs;
    outs.reserve(n);
    for (size_t i = 0; i < n; ++i) outs.emplace_back(8192);
    for (;;) {
        FILT_FilterBuffer& in = reader.Read();
        unsigned before = in.DataAvailable();
        splitter.Process(in, outs.data());
        bool produced = false, allEnded = true;
        for (size_t i = 0; i < n; ++i) {
            FILT_FilterBuffer& o = outs[i];
            if (o.DataAvailable() > 0) {
                produced = true;
                // The bits are flipped before the writer takes them. Flipping a whole byte
                // complements every packed sample in it: the 2-bit samples 0 1 2 3 form the byte
                // 0x1B, which becomes 0xE4, the samples 3 2 1 0.
                if (splitter.ComplementsOutput())
                    for (unsigned char* p = o.GetReadPosition(); p < o.GetWritePosition(); ++p)
                        *p = static_cast<unsigned char>(~*p);
                writers[i].Write(o);
            }
            if (!o.IsEndOfData()) {
                allEnded = false;
                o.Reset();
            }
        }
        if (allEnded && in.DataAvailable() == 0) break;
        if (allEnded) break;
        // With no input left, nothing produced and an output still open, further rounds would
        // never end the loop, so this is an error.
        if (!produced && in.DataAvailable() == before && in.IsEndOfData() && before == 0)
            GLIB_THROW(GLIB_Exception, 1129002, "Sample splitting made no progress at the end of the data");
    }
    // The writers are finished here, so callers can build stream objects from the outputs once the
    // split returns.
    for (auto& w : writers) w.Finish();
}

void CSEP_SliceConverter::SplitByteSamples(GLOB_FilteredStreamReader& reader,
                                           std::vector<GLOB_FilteredStreamWriter>& writers, int bytesPerSample,
                                           bool keep) {
    // The number of writers is the number of interleaved components. The splitter takes the
    // opposite of keep, since its flag asks for the complement.
    ByteSplitter splitter(static_cast<int>(writers.size()), bytesPerSample, !keep);
    RunSplit(reader, writers, splitter);
}

void CSEP_SliceConverter::SplitPackedSamples(GLOB_FilteredStreamReader& reader,
                                             std::vector<GLOB_FilteredStreamWriter>& writers, int bitsPerSample,
                                             bool keep) {
    BitSplitter splitter(static_cast<int>(writers.size()), bitsPerSample, !keep);
    RunSplit(reader, writers, splitter);
}

// ---------------------------------------------------------------------------
// Functions.

void CSEP_SliceConverter::SliceFunction(const GLOB_Object& function, std::vector<GLOB_Object>& result) {
    // On return, result holds one function per output, each giving one minus the original value.
    // It is cleared first, so the inner calls below pass a vector of their own and not the one
    // being filled.
    result.clear();
    CPDF_Doc doc = Document();
    // An array stands for one function per component, so only the first output of each element is
    // used. The elements come back with their common entries already added, hence the early
    // return.
    if (function.GetType() == GLOB_TypeArray) {
        int count = function.Length();
        if (count > kMaxComponents) InvalidParameters();
        for (int i = 0; i < count; ++i) {
            std::vector<GLOB_Object> scratch;
            SliceFunction(function.GetAt(i), scratch);
            if (scratch.empty()) InvalidParameters();
            result.push_back(scratch[0]);
        }
        return;
    }
    CPDF_Function f(function);
    CPDF_FunctionCore* core = f.GetFunctionCore();
    if (!core) throw GLIB_Exception(kFunctionError, "Unknown function type.", __FILE__, __LINE__);
    int n = f.GetNumOutputs();
    if (n < 1 || n > kMaxComponents) InvalidParameters();
    int type = f.GetFunctionType();
    switch (type) {
        case 0:
            SliceSampledFunction(function, result);
            break;
        case 2: {
            // The function is C0 + x^N * (C1 - C0), so complementing both ends complements the
            // whole curve while N stays. C0 0.2 and C1 0.7 become 0.8 and 0.3; where x^N is 0.5,
            // the original gives 0.45 and the slice 0.55. A missing C0 or C1 counts as 0 or 1, the
            // defaults of the format.
            GLOB_Object c0 = function.Get("C0"), c1 = function.Get("C1");
            bool a0 = c0.GetType() == GLOB_TypeArray, a1 = c1.GetType() == GLOB_TypeArray;
            if (a0 && c0.Length() < n) InvalidParameters();
            if (a1 && c1.Length() < n) InvalidParameters();
            for (int i = 0; i < n; ++i) {
                GLOB_Object d = doc.NewDict(3, false);
                double v0 = a0 ? NumberAt(c0, i) : 0.0;
                double v1 = a1 ? NumberAt(c1, i) : 1.0;
                GLOB_Object x0 = doc.NewArray(1, false), x1 = doc.NewArray(1, false);
                x0.PutAt(0, doc.NewReal(1.0 - v0));
                x1.PutAt(0, doc.NewReal(1.0 - v1));
                d.PutKey("C0", x0);
                d.PutKey("C1", x1);
                GLOB_Object::CopyKey("N", function, d);
                result.push_back(d);
            }
            break;
        }
        case 3: {
            // Encode and Bounds concern only the input and are copied as they are. The complement
            // is made in the sub-functions; a second one at this level would cancel it.
            GLOB_Object functions = function.Get("Functions");
            if (functions.GetType() != GLOB_TypeArray) InvalidParameters();
            int k = functions.Length();
            if (k < 1 || k > 4096) InvalidParameters();
            std::vector<GLOB_Object> arrays;
            for (int i = 0; i < n; ++i) {
                GLOB_Object d = doc.NewDict(3, false);
                CopyIfKnown(function, d, {"Encode", "Bounds"});
                GLOB_Object a = doc.NewArray(k, false);
                d.PutKey("Functions", a);
                // The array is fetched back from the dictionary, so that the PutAt calls below
                // fill the one the dictionary holds.
                arrays.push_back(d.Get("Functions"));
                result.push_back(d);
            }
            for (int j = 0; j < k; ++j) {
                std::vector<GLOB_Object> sub;
                SliceFunction(functions.GetAt(j), sub);
                // Every sub-function must give each output of the stitching
                // function its slice.
                if (static_cast<int>(sub.size()) < n) InvalidParameters();
                // Turns the nesting round: slice i of sub-function j becomes entry j of stitching
                // function i. Two outputs over three sub-functions give two stitching functions of
                // three entries each.
                for (int i = 0; i < n; ++i) arrays[static_cast<size_t>(i)].PutAt(j, sub[static_cast<size_t>(i)]);
            }
            break;
        }
        case 4:
            SliceCalculatorFunction(function, result);
            break;
        default:
            throw GLIB_Exception(kFunctionError, "Unknown function type.", __FILE__, __LINE__);
    }
    // The slices still lack the entries that all types share. SliceSampledFunction and
    // SliceCalculatorFunction, when called on their own, therefore return streams without
    // FunctionType, Domain and Range.
    std::vector<MATH_Interval> range = core->GetRange();
    bool hasRange = core->HasRange() && (type == 2 || function.Known("Range"));
    for (size_t i = 0; i < result.size(); ++i) {
        GLOB_Object& entry = result[i];
        GLOB_Object::CopyKey("FunctionType", function, entry);
        GLOB_Object::CopyKey("Domain", function, entry);
        // One minus a value reverses the order, so the two ends change places: a Range of [0.2
        // 0.9] becomes [0.1 0.8].
        if (hasRange && i < range.size()) entry.PutKey("Range", RealPair(doc, 1.0 - range[i].second, 1.0 - range[i].first));
    }
}

void CSEP_SliceConverter::SliceSampledFunction(const GLOB_Object& function, std::vector<GLOB_Object>& result) {
    // Deals the interleaved samples out to n streams with their values unchanged and makes the
    // complement in the Decode pairs instead. Until the samples are split, result holds plain
    // dictionaries; streams replace them at the end.
    result.clear();
    CPDF_Doc doc = Document();
    CPDF_Function f(function);
    int n = f.GetNumOutputs();
    if (n < 1 || n > kMaxComponents) InvalidParameters();
    GLOB_Object size = function.Get("Size");
    if (size.GetType() != GLOB_TypeArray || size.Length() < 1) InvalidParameters();
    long long samples = 1;
    for (int i = 0; i < size.Length(); ++i) {
        double s = NumberAt(size, i);
        if (s < 1 || s > (1 << 24)) InvalidParameters();
        samples *= static_cast<long long>(s);
        // Checking after each factor keeps the product in range: it is at most 2^26 before a
        // factor of at most 2^24, so it never passes 2^50 in its 64-bit integer.
        if (samples > (1LL << 26)) InvalidParameters();
    }
    // A missing or non-integer depth becomes 0, which the switch below rejects.
    int bps = function.Get("BitsPerSample").GetType() == GLOB_TypeInteger ? function.GetInteger("BitsPerSample") : 0;
    GLOB_Object decode = function.Get("Decode");
    std::vector<MATH_Interval> range = f.GetFunctionCore()->GetRange();
    if (static_cast<int>(range.size()) < n) InvalidParameters();
    std::vector<GLOB_StreamData> streams;
    std::vector<GLOB_FilteredStreamWriter> writers;
    for (int i = 0; i < n; ++i) {
        GLOB_Object d = doc.NewDict(4, false);
        CopyIfKnown(function, d, {"Size", "BitsPerSample", "Order", "Encode"});
        double d0, d1;
        // Decode counts only if it has a pair for every output; otherwise Range takes its place,
        // as the format's default. Output 1 has its pair at positions 2 and 3.
        if (decode.GetType() == GLOB_TypeArray && decode.Length() >= 2 * n) {
            d0 = NumberAt(decode, 2 * i);
            d1 = NumberAt(decode, 2 * i + 1);
        } else {
            d0 = range[static_cast<size_t>(i)].first;
            d1 = range[static_cast<size_t>(i)].second;
        }
        // The ends keep their places because the samples are not changed: [0 1] becomes [1 0], so
        // the highest sample, which gave 1, now gives 0.
        d.PutKey("Decode", RealPair(doc, 1.0 - d0, 1.0 - d1));
        result.push_back(d);
        streams.emplace_back(GLOB_Object(), GLOB_Object(), 1);
        writers.emplace_back(streams.back(), nullptr);
    }
    GLOB_FilteredStreamReader reader(function.GetStreamData(), nullptr);
    switch (bps) {
        case 12: {
            // Samples of 12 bits do not fall on byte boundaries, so they are converted to 8 bits
            // on reading and then split as bytes. The dictionaries have copied the old depth and
            // must be set to match the new data.
            auto* widen = new FILT_To8BitFilter;
            widen->SetFormat(static_cast<int>(samples * n), 12, false);
            reader.SetFilter(widen);
            SplitByteSamples(reader, writers, 1, true);
            for (auto& d : result) d.PutInteger("BitsPerSample", 8);
            break;
        }
        case 1:
        case 2:
        case 4:
            SplitPackedSamples(reader, writers, bps, true);
            break;
        case 8:
        case 16:
        case 24:
        case 32:
            SplitByteSamples(reader, writers, bps / 8, true);
            break;
        default:
            GLIB_THROW(GLIB_Exception, kFunctionError, "Invalid bits per componnent " << bps);
    }
    reader.Close();
    for (int i = 0; i < n; ++i)
        result[static_cast<size_t>(i)] = doc.NewStream(streams[static_cast<size_t>(i)], result[static_cast<size_t>(i)]);
}

void CSEP_SliceConverter::SliceCalculatorFunction(const GLOB_Object& function, std::vector<GLOB_Object>& result) {
    result.clear();
    CPDF_Doc doc = Document();
    CPDF_Function f(function);
    int n = f.GetNumOutputs();
    if (n < 1 || n > kMaxComponents) InvalidParameters();
    std::vector<GLOB_StreamData> streams;
    for (int i = 0; i < n; ++i) streams.emplace_back(GLOB_Object(), GLOB_Object(), 1);
    {
        GLOB_ObjectMultiWriter writer(streams);
        GLOB_StreamLexer lexer(std::unique_ptr<iGLOB_LexerSource>(new iGLOB_StreamDataLexerSource(function.GetStreamData())));
        int depth = 0;
        bool closed = false;
        while (!closed) {
            lexer.Step();
            switch (lexer.GetTokenType()) {
                case GLOB_StreamLexer::Boolean:
                    writer.WriteBoolean(lexer.GetBoolean());
                    break;
                case GLOB_StreamLexer::Integer:
                    writer.WriteInteger(lexer.GetInteger());
                    break;
                case GLOB_StreamLexer::Fixed:
                    writer.WriteReal(lexer.GetReal());
                    break;
                // A comment runs to the end of its line, and the tokens are written out again with
                // spaces between them, so a copied comment could swallow the code after it.
                case GLOB_StreamLexer::Comment:
                    break;
                case GLOB_StreamLexer::Symbol: {
                    const std::string& text = lexer.GetTokenText();
                    if (text == "{") {
                        ++depth;
                    } else if (text == "}") {
                        // The brace that closes the outermost block is not copied, since the code
                        // appended below must stay inside the block and brings its own closing
                        // brace. In { dup 0 lt { pop 0 } if } the inner brace takes the depth from
                        // 2 to 1 and is copied.
                        if (--depth <= 0) {
                            if (depth < 0)
                                throw GLIB_Exception(kFunctionError, "Error parsing function.", __FILE__, __LINE__);
                            closed = true;
                            break;
                        }
                    } else if (depth == 0) {
                        throw GLIB_Exception(kFunctionError, "Error parsing function.", __FILE__, __LINE__);
                    }
                    writer.WriteRaw(text + " ");
                    break;
                }
                default:
                    throw GLIB_Exception(kFunctionError, "Error parsing function.", __FILE__, __LINE__);
            }
        }
        // The program leaves its results on the stack with the last on top, and "n-1-i index"
        // copies result i to the top. For n = 3, output 0 gets 2, output 1 gets 1 and output 2
        // gets 0.
        for (int i = 0; i < n; ++i) {
            writer.SelectOutput(i);
            writer.WriteInteger(n - 1 - i);
        }
        // The rest is the same for all outputs. Rolling n + 1 values by 1 moves the copy beneath
        // the results, n pops remove those, and "1 exch sub" complements what is left. For n = 3
        // and output 0, the stack a b c a becomes a a b c, then a, then 1 - a.
        writer.SelectOutput(GLOB_ObjectMultiWriter::AllOutputs);
        writer.WriteRaw(" index ");
        writer.WriteInteger(n);
        writer.WriteInteger(1);
        writer.WriteRaw(" add ");
        writer.WriteInteger(1);
        writer.WriteRaw(" roll ");
        for (int i = 0; i < n; ++i) writer.WriteRaw("pop ");
        writer.WriteInteger(1);
        writer.WriteRaw(" exch sub }");
        writer.Finish();
    }
    for (auto& s : streams) result.push_back(doc.NewStream(s, GLOB_Object()));
}

// ---------------------------------------------------------------------------
// Shadings.

GLOB_Object CSEP_SliceConverter::BlankShading(const GLOB_Object& shading) {
    CPDF_Doc doc = Document();
    return PDFU_DeviceGrayObjectUtils::ConstantShading(shading, 1.0, doc, Encodes());
}

void CSEP_SliceConverter::SliceShading(const GLOB_Object& shadingObject, std::vector<GLOB_Object>& result) {
    // Gives one shading per component. With a Function, the geometry is kept and only the function
    // is sliced; a mesh without one has its colours in the vertex data, which must be read and
    // written anew for each component.
    result.clear();
    CPDF_Doc doc = Document();
    CPDF_Shading shading(shadingObject);
    CPDF_ColorSpace space = shading.GetColorSpace();
    int n = space.NumComponents();
    if (n < 1 || n > kMaxComponents)
        GLIB_THROW(GLIB_Exception, 1128012, "Shading colour space of " << n << " components");
    int type = PDFU_DeviceGrayObjectUtils::ShadingTypeOf(shadingObject);
    bool mesh = type >= 4;
    GLOB_Object function = shadingObject.Get("Function");
    if (function.GetType() != GLOB_TypeNull) {
        std::vector<GLOB_Object> slices;
        SliceFunction(function, slices);
        // A function that gives fewer values than the space has components
        // cannot colour every component.
        if (static_cast<int>(slices.size()) < n) InvalidParameters();
        for (int i = 0; i < n; ++i) {
            // When a mesh has a Function, its vertices carry a parameter value and not colours, so
            // every slice can use the same stream data. Types 1 to 3 are plain dictionaries.
            GLOB_Object s = mesh ? doc.NewStream(shadingObject.GetStreamData(), GLOB_Object()) : doc.NewDict(4, true);
            PDFU_DeviceGrayObjectUtils::CopyShadingEntries(shadingObject, s);
            s.PutKey("Function", slices[static_cast<size_t>(i)]);
            result.push_back(s);
        }
    } else {
        if (!mesh) throw GLIB_Exception(1128012, "Shading types 1 - 3 require a Function entry.", __FILE__, __LINE__);
        CPDF_MeshEncoding encoding(shadingObject);
        CPDF_DecodeArray ranges = encoding.GetDecodeRanges();
        // Decode starts with the x and y pairs, followed by one pair per component, so a
        // four-component mesh needs six.
        if (ranges.NumPairs() < 2 + n)
            GLIB_THROW(GLIB_Exception, 1128006, "Mesh Decode has " << ranges.NumPairs() << " pairs for " << n
                                                                  << " colour components");
        CPDF_MeshReader reader(shadingObject.GetStreamData(), type, encoding);
        std::vector<GLOB_StreamData> streams;
        std::vector<std::unique_ptr<CPDF_MeshWriter>> writers;
        std::vector<CPDF_DecodeArray> outRanges;
        GLOB_Object filter = Encodes() ? doc.NewName("FlateDecode") : GLOB_Object();
        // Each component gets a mesh with three pairs: x, y and its own colour range, which is
        // pair 2 + i of the source. Bit widths and vertices per row stay those of the source.
        for (int i = 0; i < n; ++i) {
            CPDF_DecodeArray r(3);
            r.SetPair(0, ranges.GetMin(0), ranges.GetMax(0));
            r.SetPair(1, ranges.GetMin(1), ranges.GetMax(1));
            r.SetPair(2, ranges.GetMin(2 + i), ranges.GetMax(2 + i));
            outRanges.push_back(r);
            streams.emplace_back(filter, GLOB_Object(), 1);
            CPDF_MeshEncoding e(encoding.GetBitsPerFlag(), encoding.GetBitsPerCoordinate(),
                                encoding.GetBitsPerComponent(), r, encoding.GetVerticesPerRow());
            writers.emplace_back(new CPDF_MeshWriter(streams.back(), e, CPDF_MeshWriter::kDefaultBufferSize));
        }
        CPDF_MeshElement element, out;
        // One pass over the source feeds all writers. Each record goes out n times with the same
        // rotation and points but a single colour component, so the meshes keep the same geometry.
        while (reader.ReadVertexRecord(element)) {
            for (int i = 0; i < n; ++i) {
                out.Resize(element.GetRotation(), element.NumPoints(), element.NumColors(), 1);
                for (int p = 0; p < element.NumPoints(); ++p) out.Point(p) = element.GetPoint(p);
                for (int c = 0; c < element.NumColors(); ++c) {
                    CPDF_Color src = element.GetColor(c);
                    out.Color(c).SetComponent(0, i < src.NumComponents() ? src.GetComponent(i) : 0.0);
                }
                writers[static_cast<size_t>(i)]->WriteElement(out);
            }
        }
        for (int i = 0; i < n; ++i) {
            // The mesh writer may still hold buffered data, so Flush comes before FinishWriting,
            // and both come before the stream object is made.
            writers[static_cast<size_t>(i)]->Flush();
            streams[static_cast<size_t>(i)].FinishWriting();
            GLOB_Object s = doc.NewStream(streams[static_cast<size_t>(i)], GLOB_Object());
            PDFU_DeviceGrayObjectUtils::CopyShadingEntries(shadingObject, s);
            CPDF_DecodeArray r = outRanges[static_cast<size_t>(i)];
            r.SetPair(2, r.GetMax(2), r.GetMin(2));
            s.PutKey("Decode", r.ToObject(&doc));
            result.push_back(s);
        }
    }
    GLOB_Object background = shadingObject.Get("Background");
    if (background.GetType() == GLOB_TypeArray) {
        bool grayBase = space.GetType() == CPDF_CST_DeviceGray;
        // Background may have fewer values than the space has components; the slices beyond its
        // length get no Background entry.
        for (int i = 0; i < n && i < background.Length(); ++i) {
            double b = NumberAt(background, i);
            GLOB_Object a = doc.NewArray(1, false);
            a.PutAt(0, doc.NewReal(grayBase ? b : 1.0 - b));
            result[static_cast<size_t>(i)].PutKey("Background", a);
        }
    }
}
