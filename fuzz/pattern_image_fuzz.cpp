// Reads fuzz input as a few PDF objects that may refer to one another (see
// CPDF_FuzzObjects.h; segment 0 is the object under test) and reads it as a
// pattern, an image and a form: validation, the pattern factory, image
// parameters, the default Decode array, the mask kinds and the position mask,
// and the decoded samples through the Decode-array and colour-key filters.
// Every run ends with answers or an error exception, never a crash, a hang
// or a fatal trace.
//
// Seeds (corpus files hold one each):
//   <</PatternType 2/Shading<</ShadingType 2/ColorSpace/DeviceGray/Coords[0 0 1 0]
//     /Function<</FunctionType 2/Domain[0 1]/C0[0]/C1[1]/N 1>>>>>>
//   <</Subtype/Image/Width 2/Height 2/BitsPerComponent 8/ColorSpace/DeviceRGB/Mask[0 9 0 9 0 9]>>stream<12 bytes>
//   <</Subtype/Image/Width 1/Height 1/BitsPerComponent 8/ColorSpace/DeviceGray/Mask/OBJ1>>stream.%%
//   <</Subtype/Image/Width 1/Height 1/ImageMask true>>stream.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "CPDF_FuzzObjects.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "PDFU/PDFU_ColorMaskFilter.h"
#include "PDFU/PDFU_DecodeArrayDecodeFilt.h"
#include "FUZZ_Support.h"

namespace {
// At most limit decoded bytes of a stream.
std::string ReadSome(const GLOB_StreamData& s, size_t limit) {
    std::string out;
    GLOB_StreamReadState r = s.OpenRead(0);
    try {
        while (out.size() < limit) {
            FILT_FilterBuffer& b = s.Read(r);
            unsigned n = b.DataAvailable();
            if (n == 0) break;
            out.append(reinterpret_cast<const char*>(b.GetReadPosition()), n);
            b.Consume(n);
        }
    } catch (...) {
        s.CloseRead(r);
        throw;
    }
    s.CloseRead(r);
    if (out.size() > limit) out.resize(limit);
    return out;
}

// Runs a filter over the bytes into an output buffer that holds all of
// its results, until it makes no more progress.
void Pump(FILT_Filter& f, const std::string& bytes) {
    FILT_FilterBuffer in(static_cast<int>(bytes.size()) + 1), out(static_cast<int>(bytes.size()) * 8 + 64);
    std::copy(bytes.begin(), bytes.end(), in.GetWritePosition());
    in.Produce(static_cast<unsigned>(bytes.size()));
    in.SetEndOfData();
    for (int guard = 0; guard < 1000; ++guard) {
        unsigned before = in.DataAvailable(), room = out.SpaceRemaining();
        f.ProcessBytes(in, out);
        if (in.DataAvailable() == 0 || (in.DataAvailable() == before && out.SpaceRemaining() == room)) break;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size > 8192) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        std::vector<GLOB_Object> objs = cpdf_fuzz::Build(doc, text);
        GLOB_Object obj = objs[0];
        if (obj.IsNullHandle()) return 0;

        // Pattern.
        FUZZ_Ask([&] {
            CPDF_Pattern p(obj);
            if (p.IsNull()) return;
            std::ostringstream os;
            p.Dump(os);
            p.IsColored();
            p.GetCore()->GetMatrix();
            if (p.GetPatternType() == 1) {
                CPDF_TilingPattern t = p.GetTilingPattern();
                FUZZ_Ask([&] { t.GetBBox(); });
                FUZZ_Ask([&] { t.GetSpacing(); });
            } else if (p.GetPatternType() == 2) {
                CPDF_ShadingPattern s = p.GetShadingPattern();
                FUZZ_Ask([&] { s.GetShading().GetBBox(); });
            }
        });

        // Image.
        std::string message;
        FUZZ_Ask([&] { CPDF_ImageParams::Validate(obj, message); });
        bool valid = false;
        FUZZ_Ask([&] { valid = CPDF_Image::Validate(obj, message); });
        CPDF_Image image(obj);
        CPDF_ImageParams params = image.GetParams();
        FUZZ_Ask([&] { params.GetWidth(); });
        FUZZ_Ask([&] { params.GetHeight(); });
        FUZZ_Ask([&] { params.GetIntentCode(); });
        FUZZ_Ask([&] { params.HasColorKeyMask(); });
        FUZZ_Ask([&] { params.HasStencilMask(); });
        FUZZ_Ask([&] { params.HasSoftMask(); });
        CPDF_DecodeArray decode;
        FUZZ_Ask([&] { decode = params.GetDecodeArray(); });
        FUZZ_Ask([&] {
            std::ostringstream os;
            decode.Dump(os);
            decode.ToObject(&doc);
        });
        CPDF_ImageMaskKind kind = CPDF_IMK_NoMask;
        FUZZ_Ask([&] { kind = image.GetMaskKind(); });
        if (valid && kind == CPDF_IMK_MaskByColor) {
            FUZZ_Ask([&] {
                CPDF_Image mask;
                image.MakePositionMask(mask);
                ReadSome(mask.GetStream(), 1 << 16);
            });
        }
        if (obj.GetType() == GLOB_TypeStream) {
            FUZZ_Ask([&] {
                std::string samples = ReadSome(obj.GetStreamData(), 1 << 14);
                int bits = 8;
                FUZZ_Ask([&] { bits = params.GetBitsPerComponent(); });
                if (decode.NumPairs() > 0 && decode.NumPairs() <= 32)
                    FUZZ_Ask([&] {
                        PDFU_DecodeArrayDecodeFilt f(decode, bits);
                        Pump(f, samples);
                    });
                if (kind == CPDF_IMK_MaskByColor)
                    FUZZ_Ask([&] {
                        PDFU_ColorMaskFilter f(image.GetMask(), bits);
                        Pump(f, samples);
                    });
            });
        }

        // Form.
        FUZZ_Ask([&] {
            if (!CPDF_Form::IsValidForm(obj)) return;
            CPDF_Form form(obj);
            FUZZ_Ask([&] { form.GetBBox(); });
            FUZZ_Ask([&] { form.GetMatrix(); });
            FUZZ_Ask([&] { form.GetResources().GetXObjectDict(); });
            FUZZ_Ask([&] {
                std::ostringstream os;
                form.Dump(os);
            });
        });
    } catch (const GLIB_Exception&) {
    }
    return 0;
}
