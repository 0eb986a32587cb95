// The validators of shadings, colour spaces, images and their parts answer
// every malformed object with false and a message: they never throw, crash or
// recurse without end. Handles whose shared bodies are held by more than
// 65535 copies keep working when all but one go.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <exception>
#include <functional>
#include <vector>

#include "FILT/FILT_TableMapper.h"
#include "GLIB/GLIB_Callback.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_MessageTarget.h"
#include "GLOB/GLOB_StreamReadMessage.h"
#include "GLOB/iGLOB_StreamData_Impl.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_IntervalSet.h"
#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_SampleTable.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF_TestObjects.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::Obj;

namespace {

// The tests feed malformed, self-containing, corrupt, oversized and deeply nested objects to the
// validators and to the classes built from the same objects. Most cases go through ValidateAll,
// which asks each validator for a verdict and then constructs and queries the real objects, so
// both routes meet the same input. The remaining tests call the classes directly to check error
// codes, reference counts and the number of bytes read. Input is written as PDF text and parsed
// into the fixture's document; cycles and stream bodies, which text cannot express, are patched in
// afterwards with PutAt and PutKey.
class CPDF_ValidatorRobustnessTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each TEST_F, so every test has its own document and the
    // cyclic objects of one cannot reach another.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
};

// Runs every validator over the object; none may throw.
void ValidateAll(const GLOB_Object& obj, const std::string& label) {
    using Validator = bool (*)(const GLOB_Object&, std::string&);
    // The common function pointer type lets one loop run them all; the name beside each pointer
    // serves only to identify it in failure output.
    const std::pair<const char*, Validator> validators[] = {
        {"Shading", &CPDF_Shading::Validate},        {"ColorSpace", &CPDF_ColorSpace::Validate},
        {"Image", &CPDF_Image::Validate},            {"ImageParams", &CPDF_ImageParams::Validate},
        {"MeshEncoding", &CPDF_MeshEncoding::Validate}, {"DecodeArray", &CPDF_DecodeArray::Validate},
        {"IntervalSet", &CPDF_IntervalSet::Validate},
    };
    for (const auto& v : validators) {
        // The message must be new for each validator, because the check below reads an empty
        // message as success and text left by an earlier one would upset it.
        std::string message;
        bool ok = false;
        EXPECT_NO_THROW(ok = v.second(obj, message)) << v.first << " on " << label;
        // Verdict and message must agree: true leaves the message empty, false fills it. The
        // expected verdict itself is not checked here, so valid objects may be passed too.
        EXPECT_EQ(ok, message.empty()) << v.first << " on " << label << ": " << message;
    }
    // The factories either make their object or throw this system's
    // exception; a made object answers its basic questions.
    auto onlyOurErrors = [&](const char* what, auto make) {
        // GLIB_Exception is caught first, so it is accepted even if it should derive from
        // std::exception. A standard exception such as bad_alloc or length_error becomes a test
        // failure carrying its text.
        try {
            make();
        } catch (const GLIB_Exception&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << " on " << label << " threw " << e.what();
        }
    };
    // The query sits inside the guarded lambda with the constructor, so an error that only shows
    // up on first use is judged by the same rule.
    onlyOurErrors("CPDF_Shading", [&] {
        CPDF_Shading s(obj);
        s.GetBBox();
    });
    onlyOurErrors("CPDF_ColorSpace", [&] {
        CPDF_ColorSpace cs(obj);
        cs.DefaultColor();
        cs.GetColorants();
    });
    onlyOurErrors("CPDF_Function", [&] {
        CPDF_Function f(obj);
        // Raising the count to at least 1 before the cast matters: a count of -1 turned into
        // size_t would ask for an enormous vector, and 0 would leave no element to point at. A
        // function of one input and one output gets 1 input value and 65 output slots.
        std::vector<double> in(static_cast<size_t>(std::max(f.GetNumInputs(), 1)), 0.5);
        std::vector<double> out(static_cast<size_t>(std::max(f.GetNumOutputs(), 1)) + 64);
        f.Evaluate(in.data(), out.data(), 1);
    });
    onlyOurErrors("CPDF_Pattern", [&] { CPDF_Pattern p(obj); });
}

}  // namespace

TEST_F(CPDF_ValidatorRobustnessTest, MalformedObjectsGiveMessagesNotExceptions) {
    // The entries cover wrong object types, missing keys, reversed ranges and numbers at the ends
    // of the 32-bit range. Sizes are chosen to overflow products as well: 2147483647 by 2147483647
    // pixels of four 16-bit components come to about 2 to the power of 68 bits, more than 64-bit
    // arithmetic holds.
    const char* texts[] = {
        "null",
        "12",
        "/Name",
        "[]",
        "<< >>",
        "<< /ShadingType 0 >>",
        "<< /ShadingType -2147483648 >>",
        "<< /ShadingType 2147483647 /ColorSpace /DeviceRGB >>",
        "<< /ShadingType 2 /ColorSpace [/Indexed] /Coords [0 0 1 1] /Function 5 >>",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] /Function << /FunctionType 2 >> >>",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 1] /Function [1 2 3] >>",
        "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 99999999999.0 0 0 -99999999999.0] >>",
        "<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [1 0 1 0] /Function << /FunctionType 4 >> >>",
        "<< /ShadingType 4 /ColorSpace /DeviceGray /BitsPerCoordinate 99 /BitsPerComponent -1 /Decode [] >>",
        "[/Indexed /DeviceRGB -5 (abc)]",
        "[/Indexed /DeviceRGB 2147483647 (abc)]",
        "[/Indexed [/Indexed /DeviceRGB 1 (abcdef)] 1 (ab)]",
        "[/Separation /S /DeviceRGB 7]",
        "[/Separation (S) /DeviceRGB << /FunctionType 2 /Domain [0 1] /N 1 >>]",
        "[/DeviceN [] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>]",
        "[/DeviceN [/A /A] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /N 1 >>]",
        "[/DeviceN [/A] /Pattern << /FunctionType 2 /Domain [0 1] /N 1 >> 5]",
        "[/Pattern /Pattern]",
        "[/Lab << /WhitePoint [0 1] /Range [1 0 /a 2] >>]",
        "[/CalRGB << /WhitePoint [0.9 1 1] /Gamma 3 /Matrix [1 2] >>]",
        "[/ICCBased 3]",
        "<< /Type /XObject /Subtype /Image /Width -1 /Height 2147483647 >>",
        "<< /Width 2147483647 /Height 2147483647 /BitsPerComponent 16 /ColorSpace /DeviceCMYK /Decode [0] >>",
        "<< /Width 1 /Height 1 /ImageMask true /BitsPerComponent 8 /Mask [1 2] /SMask 4 >>",
        "<< /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask [1 2 3] >>",
        "[0 1 0]",
        "[99999999999.08 -99999999999.08 /x (y)]",
    };
    for (const char* text : texts) ValidateAll(Obj(doc, text), text);

    // The same bodies as streams (the mesh and image forms).
    for (const char* text : texts) {
        // The text is parsed again, so the stream gets its own dictionary and not one already used
        // in the pass above.
        GLOB_Object dict = Obj(doc, text);
        // Only a dictionary can describe a stream, so the arrays, names, numbers and null are left
        // out of this pass.
        if (dict.GetType() != GLOB_TypeDict) continue;
        ValidateAll(doc.NewStream(GLOB_StreamData(std::string("\x01\x02\x03", 3)), dict), std::string("stream ") + text);
    }

    // Objects that hold themselves: an Indexed base, a shading colour space
    // and an image mask that are the object itself.
    GLOB_Object indexed = Obj(doc, "[/Indexed /DeviceRGB 1 (abcdef)]");
    // Index 1 is the base colour space, so following the base leads back to the same array without
    // end unless the descent is stopped.
    indexed.PutAt(1, indexed);
    ValidateAll(indexed, "self Indexed");
    GLOB_Object shading = Obj(doc, "<< /ShadingType 2 /Coords [0 0 1 1] >>");
    GLOB_Object cs = Obj(doc, "[/Indexed /DeviceRGB 0 (abc)]");
    cs.PutAt(1, cs);
    shading.PutKey("ColorSpace", cs);
    // The shading now holds two separate cycles, one below its colour space and one through its
    // function, and a check on either alone does not end the other.
    shading.PutKey("Function", shading);
    ValidateAll(shading, "self shading");
    GLOB_Object image = cpdf_test::Stream(
        doc, "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray >>", "x");
    // One pixel of one 8-bit component needs exactly the one byte given, so the image is sound
    // apart from its masks and a validator has no earlier reason to stop.
    image.PutKey("SMask", image);
    image.PutKey("Mask", image);
    ValidateAll(image, "self image");

    // Function arrays and stitching functions that hold themselves, directly
    // or through each other.
    GLOB_Object array = Obj(doc, "[<< /FunctionType 2 /Domain [0 1] /N 1 >> null]");
    // The first element stays an ordinary function, so a reader gets past it before it meets the
    // array again at index 1.
    array.PutAt(1, array);
    GLOB_Object stitch = Obj(doc, "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [null] >>");
    GLOB_Object inner = Obj(doc, "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [null] >>");
    // The two functions hold each other, so comparing a function only with its direct child does
    // not find the cycle; it shows up two levels down.
    stitch.Get("Functions").PutAt(0, inner);
    inner.Get("Functions").PutAt(0, stitch);
    // Each cyclic function is tried alone, then as a shading's function and as the tint transform
    // at index 3 of a Separation array, since those validators reach functions by their own paths.
    for (const GLOB_Object& f : {array, stitch}) {
        ValidateAll(f, "self function");
        GLOB_Object sh = Obj(doc, "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] >>");
        sh.PutKey("Function", f);
        ValidateAll(sh, "shading over a self function");
        GLOB_Object sep = Obj(doc, "[/Separation /S /DeviceGray null]");
        sep.PutAt(3, f);
        ValidateAll(sep, "separation over a self function");
    }
}

TEST_F(CPDF_ValidatorRobustnessTest, SharedBodiesOutliveSixteenBitCounts) {
    CPDF_Function f(Obj(doc, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>"));
    CPDF_Shading s(Obj(doc, "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 10 0] "
                            "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >>"));
    CPDF_Pattern p(Obj(doc, "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] "
                            "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>"));
    // Two intervals, 0 to 1 and 2 to 3, so the maximum of interval 1 read at the end is 3.
    double b[4] = {0, 1, 2, 3};
    CPDF_IntervalSet set(b, 2);
    {
        // With the original there are 70001 handles to one body. A 16-bit count would wrap to 4465
        // and reach zero after that many releases, freeing the body while 65536 handles still used
        // it. The inner block ends before the checks, so they run on the sole survivors.
        std::vector<CPDF_Function> fs(70000, f);
        std::vector<CPDF_Shading> ss(70000, s);
        std::vector<CPDF_Pattern> ps(70000, p);
        std::vector<CPDF_IntervalSet> is(70000, set);
    }
    double in[1] = {0.5}, out[1];
    // The function gives C0 + x^N * (C1 - C0), here 0 + 0.5^2 * 1 = 0.25, which needs the body's
    // values intact.
    f.Evaluate(in, out, 1);
    EXPECT_DOUBLE_EQ(out[0], 0.25);
    EXPECT_EQ(s.GetShadingType(), 2);
    EXPECT_EQ(p.GetPatternType(), 2);
    EXPECT_EQ(set.GetMax(1), 3);
}

TEST_F(CPDF_ValidatorRobustnessTest, CorruptCompressedBodiesGiveErrors) {
    // Bodies that claim FlateDecode but hold no zlib data, or a zlib stream
    // cut in the middle: validators answer, and every reader of the body
    // throws the filter's error (1130012) instead of working on what it got.
    // An empty body is no corrupt one: readers of it answer or throw this
    // system's exception, and nothing reads past the bytes there are.
    const std::string garbage = "this is not zlib data at all, just text";
    GLOB_StreamData good(doc.NewName("FlateDecode"), GLOB_Object(), 1);
    // 3000 bytes is what two of the dictionaries below call for: 3000 samples of 8 bits, and 10 by
    // 100 pixels of three bytes. The cut body is therefore short only because its compressed form
    // is.
    const std::string plain(3000, '\x11');
    good.Write(plain.data(), static_cast<std::int64_t>(plain.size()));
    // Writing has to be finished before the raw bytes are taken, so that the compressed stream is
    // complete and halving it is what damages it.
    good.FinishWriting();
    const std::string raw = good.ReadRaw();
    struct Body {
        const char* name;
        std::string bytes;
        bool corrupt;
    };
    for (const Body& body : {Body{"garbage", garbage, true}, Body{"cut", raw.substr(0, raw.size() / 2), true},
                             Body{"empty", std::string(), false}}) {
        // Every call makes a new stream, so no reader can profit from, or be misled by, what
        // another has already decoded. The bytes are labelled FlateDecode as they stand and are
        // not compressed here.
        auto flate = [&](const std::string& dict) {
            return doc.NewStream(GLOB_StreamData(body.bytes, doc.NewName("FlateDecode")), Obj(doc, dict));
        };
        // The readers below pick these by index: 0 sampled function, 1 calculator function, 2
        // mesh, 3 image. Keep the order when adding one.
        const std::string dicts[] = {
            "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3000] /BitsPerSample 8 >>",
            "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>",
            "<< /ShadingType 4 /ColorSpace /DeviceGray /BitsPerFlag 8 /BitsPerCoordinate 8 /BitsPerComponent 8 "
            "/Decode [0 1 0 1 0 1] >>",
            "<< /Type /XObject /Subtype /Image /Width 10 /Height 100 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
            "/Mask [0 0 0 0 0 0] >>",
        };
        for (const std::string& dict : dicts) ValidateAll(flate(dict), std::string(body.name) + " " + dict);
        GLOB_Object cs = Obj(doc, "[/Indexed /DeviceRGB 255 null]");
        cs.PutAt(3, flate("<< >>"));
        ValidateAll(cs, std::string(body.name) + " lookup");

        // Each entry goes as far as needing the decoded bytes, since merely constructing an object
        // may not touch its body. The lambdas hold references to this round's cs, dicts and flate,
        // so they must not be kept beyond it.
        const std::pair<const char*, std::function<void()>> readers[] = {
            {"indexed lookup", [&] { CPDF_ColorSpace(cs).GetIndexed().LookupColor(3); }},
            {"position mask",
             [&] {
                 CPDF_Image mask;
                 // The Mask array is a colour key range, so telling which pixels are masked
                 // requires the image's samples.
                 CPDF_Image(flate(dicts[3])).MakePositionMask(mask);
             }},
            {"sampled function",
             [&] {
                 CPDF_Function f(flate(dicts[0]));
                 double in = 0.5, out[4] = {};
                 f.Evaluate(&in, out, 1);
             }},
            {"calculator function",
             [&] {
                 CPDF_Function f(flate(dicts[1]));
                 double in = 0.5, out[4] = {};
                 f.Evaluate(&in, out, 1);
             }},
            {"mesh",
             [&] {
                 GLOB_Object shading = flate(dicts[2]);
                 CPDF_MeshReader reader(shading.GetStreamData(), 4, CPDF_MeshEncoding(shading));
                 CPDF_MeshElement element;
                 // The guard ends the loop after 100000 elements, so a reader that keeps reporting
                 // success on an exhausted body cannot hang the test.
                 for (int guard = 0; guard < 100000 && reader.ReadMesh(element); ++guard) {
                 }
             }},
        };
        for (const auto& [what, read] : readers) {
            int code = -1;
            try {
                read();
                // Reached only when the reader returns normally. A corrupt body must not get here,
                // because 0 differs from the expected 1130012; for an empty body 0 is a permitted
                // result.
                code = 0;
            } catch (const GLIB_Exception& e) {
                code = e.GetCode();
            }
            if (body.corrupt)
                EXPECT_EQ(code, 1130012) << what << " of the " << body.name << " body";
            else
                EXPECT_NE(code, -1) << what << " of the " << body.name << " body";
        }
    }
}

namespace {

// A body of 64 MiB of 0x80 bytes handed out 4 KiB at a time, counting what
// it hands out: a reader that needs a few bytes must stop after a window.
class LongStorage : public iGLOB_StreamData_Impl {
public:
    // The counter belongs to the caller and must outlive the storage. The 4 KiB chunk is filled
    // once and handed out again for every window, so the 64 MiB never exist in memory.
    explicit LongStorage(std::size_t* served) : m_served(served), m_chunk(4096, '\x80') {}
    bool IsSameData(const iGLOB_StreamData_Impl& other) const override { return &other == this; }
    std::int64_t GetRawOffset() const override { return 0; }
    std::int64_t GetRawLength() const override { return kLength; }
    bool IsShareable() const override { return true; }
    // Seeking is ruled out, and Seek does nothing, so a reader can only go forward and every
    // window it passes is counted.
    bool CanSeek() const override { return false; }
    // The read position lives in the state and not in the storage, so each opened read advances on
    // its own while all of them add to the one counter.
    iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& parms) override {
        auto* state = new iGLOB_StreamReadStateCore;
        PrepareState(*state, mode, filter, parms);
        return state;
    }
    void Rewind(iGLOB_StreamReadStateCore& state) override { state.ResetState(); }
    void Read(iGLOB_StreamReadStateCore& state) override {
        std::int64_t left = kLength - state.m_rawTotal;
        // A full pass takes 16384 windows of 4096 bytes. A call after the end finds nothing left,
        // hands out 0 bytes and reports the end of data again.
        unsigned n = static_cast<unsigned>(std::min<std::int64_t>(left, 4096));
        state.m_raw.SetMemory(m_chunk.data(), static_cast<int>(n), false);
        state.m_raw.Produce(n);
        // The end is tested before the total advances, because the test adds n itself. The last
        // window starts at 67104768, and 67104768 + 4096 is the full length; advancing first would
        // signal the end one window early.
        state.m_raw.SetEndOfData(state.m_rawTotal + n == kLength);
        state.m_rawTotal += n;
        *m_served += n;
    }
    void Seek(iGLOB_StreamReadStateCore&, std::int64_t) override {}
    void CloseRead(iGLOB_StreamReadStateCore& state) override { state.ResetState(); }

private:
    static constexpr std::int64_t kLength = std::int64_t{64} << 20;
    std::size_t* m_served;
    std::string m_chunk;
};

}  // namespace

// Counts the windows read from a stream body.
class ReadCounter : public GLIB_MessageTarget {
public:
    void OnRead(GLOB_StreamReadMessage*) { ++reads; }
    int reads = 0;
};

TEST_F(CPDF_ValidatorRobustnessTest, TablesReadOnlyTheBytesTheyHold) {
    // A sample table and an Indexed lookup over bodies far longer than they
    // need read a window or two, not the whole body.
    std::size_t served = 0;
    double d[2] = {0, 1};
    // Three 8-bit samples of one output need 3 bytes of the body. Input 0.5 falls on the middle
    // sample, and as every byte is 128 the result is 128/255 however neighbours are blended.
    CPDF_SampleTable table(GLOB_StreamData(nullptr, new LongStorage(&served)), {3}, 8, CPDF_IntervalSet(d, 1),
                           CPDF_IntervalSet(d, 1));
    double in[1] = {0.5}, out[1];
    table.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 128 / 255.0, 1e-9);
    // The limit is 16 of the body's 16384 windows. It is checked after Evaluate, so it holds
    // whether the table reads its samples when built or when first used.
    EXPECT_LE(served, std::size_t{65536});

    GLOB_Object cs = Obj(doc, "[/Indexed /DeviceRGB 255 null]");
    // The lookup needs 256 entries of 3 bytes, 768 in all, out of a body of 8 MiB.
    GLOB_Object lookup = doc.NewStream(GLOB_StreamData(std::string(8 << 20, '\x80')), doc.NewDict(0));
    cs.PutAt(3, lookup);
    ReadCounter counter;
    GLOB_StreamData body = lookup.GetStreamData();
    // Registered before the colour space is built, so reads made during its construction count as
    // well.
    body.Register(GLIB_NewCallback(&counter, &ReadCounter::OnRead));
    CPDF_IndexedColorSpace idx = CPDF_ColorSpace(cs).GetIndexed();
    // Component 2 of entry 255 is byte 767, the last one the table needs, so this also shows that
    // the short read went far enough.
    EXPECT_NEAR(idx.LookupColor(255).GetComponent(2), 128 / 255.0, 1e-9);
    std::unique_ptr<FILT_TableMapper> mapper(idx.CreateLookupFilter());
    EXPECT_NE(mapper, nullptr);
    // At least one read must be seen; otherwise a callback that never fired would satisfy the
    // upper limit below.
    EXPECT_GT(counter.reads, 0);
    EXPECT_LE(counter.reads, 4);
    EXPECT_EQ(idx.GetLookupBytes(5), std::string(5, '\x80'));
    // cs and lookup are declared before counter and so outlive it; without this the body they hold
    // could keep a callback to a destroyed object.
    body.Unregister(&counter);
}

TEST_F(CPDF_ValidatorRobustnessTest, DeeplyNestedFunctionsAreReadWithoutOverflow) {
    // A chain of stitching functions, each the only sub-function of the one
    // before, deeper than any real file nests them.
    for (int depth : {50, 5000}) {
        // The innermost function is an ordinary one, so the chain has no cycle and its depth is
        // the only unusual thing about it.
        GLOB_Object leaf = Obj(doc, "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>");
        GLOB_Object top = leaf;
        for (int i = 0; i < depth; ++i) {
            GLOB_Object s = Obj(doc, "<< /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [null] >>");
            // The chain grows from the inside out: each new function wraps the previous top. After
            // 50 rounds top is the outermost of 51 functions, and building it needs no recursion
            // in the test.
            s.Get("Functions").PutAt(0, top);
            top = s;
        }
        ValidateAll(top, "deep stitching " + std::to_string(depth));
        GLOB_Object sh = Obj(doc, "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] >>");
        // The same chain is now reached through a shading, which adds a level and enters the
        // functions from another validator.
        sh.PutKey("Function", top);
        ValidateAll(sh, "shading over deep stitching " + std::to_string(depth));
    }
}
