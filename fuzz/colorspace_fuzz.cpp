// Reads an arbitrary PDF-syntax object as a colour space: validates it,
// builds it and asks every family question of it. Any element that is the
// name /SELF is replaced by the array that holds it (made indirect), so that
// spaces which refer to themselves are explored too. Every run ends with
// answers or an error exception, never a crash, a hang or a fatal trace.
#include <cstdint>
#include <sstream>
#include <string>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_TableMapper.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "FUZZ_Support.h"

namespace {
// Makes arrays indirect and puts each array in place of /SELF inside it.
GLOB_Object Tie(GLOB_Doc& doc, const GLOB_Object& obj, int depth) {
    if (depth > 8 || obj.IsNullHandle() || obj.GetType() != GLOB_TypeArray) return obj;
    GLOB_Object array = doc.NewArray(obj.Length(), true);
    for (int i = 0; i < obj.Length(); ++i) {
        GLOB_Object e = obj.GetAt(i);
        if (!e.IsNullHandle() && e.GetType() == GLOB_TypeName && e.GetName() == "SELF")
            array.Insert(i, array);
        else
            array.Insert(i, Tie(doc, e, depth + 1));
    }
    return array;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size > 4096) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        GLOB_Object obj = Tie(doc, doc.ParseObject(text), 0);
        std::string message;
        CPDF_ColorSpace::Validate(obj, message);
        CPDF_ColorSpace cs(obj);
        auto ask = [](auto f) {
            try {
                f();
            } catch (const GLIB_Exception&) {
            }
        };
        ask([&] { cs.NumComponents(); });
        ask([&] { cs.DefaultColor(); });
        ask([&] { cs.GetColorants(); });
        ask([&] { cs.GetBaseSpace(); });
        ask([&] {
            std::ostringstream os;
            cs.Dump(os);
        });
        ask([&] {
            if (cs.HasColorantConversion()) {
                cs.ConversionColorants();
                CPDF_Color c(4);
                cs.ConvertToColorants(c);
            }
        });
        ask([&] { (void)cs.IsEqual(CPDF_ColorSpace(cs)); });
        if (cs.GetType() == CPDF_CST_Indexed) {
            CPDF_IndexedColorSpace idx = cs.GetIndexed();
            ask([&] { idx.LookupColor(300); });
            ask([&] {
                FILT_TableMapper* f = idx.CreateLookupFilter();
                FILT_FilterBuffer in(4), out(4096);
                const unsigned char samples[4] = {0, 1, 255, 7};
                std::copy(samples, samples + 4, in.GetWritePosition());
                in.Produce(4);
                in.SetEndOfData();
                f->ProcessBytes(in, out);
                delete f;
            });
        }
    } catch (const GLIB_Exception&) {
    }
    return 0;
}
