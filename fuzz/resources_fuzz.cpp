// Reads fuzz input as a few PDF objects that may refer to one another (see
// CPDF_FuzzObjects.h): segment 0 is a resource dictionary, segment 1 (when
// there is one) the page's content stream or array of streams. It looks up
// every category and name, computes the identity words of every resource,
// adds the resources again through the name cache, walks the nested
// resources and the used colour spaces, and reads a page built around the
// dictionary, its content read as one stream. Every run ends with answers or
// an error exception, never a crash, a hang or a fatal trace.
//
// Seeds (corpus files hold one each):
//   <</ColorSpace<</CS0[/Separation/Spot/DeviceCMYK<</FunctionType 2/Domain[0 1]/C0[0 0 0 0]/C1[0 0 0 1]/N 1>>]>>
//     /XObject<</Fm0/OBJ2>>/ProcSet[/PDF/ImageC]>>%%<<>>stream q /CS0 cs 1 scn Q%%
//   <</Subtype/Form/BBox[0 0 1 1]/Resources/OBJ0>>stream /Fm0 Do
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_ResourceKeys.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF_FuzzObjects.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_StreamData.h"
#include "FUZZ_Stream.h"
#include "FUZZ_Support.h"

namespace {
uint32_t Word(int category, const GLOB_Object& obj, uint32_t flags) {
    uint32_t w = 0;
    switch (category) {
        case CPDF_ResourcesDict::kColorSpace: CPDF_MakeColorSpaceKey(w, obj, flags); break;
        case CPDF_ResourcesDict::kFont: CPDF_MakeFontKey(w, obj, flags); break;
        case CPDF_ResourcesDict::kExtGState: CPDF_MakeExtGStateKey(w, obj, flags); break;
        case CPDF_ResourcesDict::kShading: CPDF_MakeShadingKey(w, obj, flags); break;
        case CPDF_ResourcesDict::kPattern: CPDF_MakePatternKey(w, obj, flags); break;
        case CPDF_ResourcesDict::kProperties: CPDF_MakePropertiesKey(w, obj, flags); break;
        case CPDF_ResourcesDict::kXObject: CPDF_MakeXObjectKey(w, obj, flags); break;
        default: break;
    }
    return w;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_SilenceTraces();
    if (size > 8192) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        std::vector<GLOB_Object> objs = cpdf_fuzz::Build(doc, text);
        GLOB_Object resources = objs[0];
        if (resources.IsNullHandle()) return 0;
        const uint32_t flags = size % 2 ? 0x7FF : 0x0FF;

        CPDF_ResourcesDict rd(resources, flags);
        FUZZ_Ask([&] { rd.GetProcSetFlags(); });
        FUZZ_Ask([&] { rd.GetProcSet(); });
        for (int category = 0; category <= CPDF_ResourcesDict::kXObject; ++category) {
            if (category == CPDF_ResourcesDict::kProcSet) continue;
            FUZZ_Ask([&] {
                const std::string& key = CPDF_ResourcesDict::CategoryKey(category);
                GLOB_Object dict = rd.GetCategory(key);
                if (dict.IsNullHandle() || dict.GetType() != GLOB_TypeDict) return;
                GLOB_KeyList names;
                dict.GetKeys(names);
                int count = 0;
                for (const std::string& name : names) {
                    if (++count > 16) break;
                    GLOB_Object res;
                    FUZZ_Ask([&] { res = rd.Lookup(key, name); });
                    if (res.IsNullHandle()) continue;
                    FUZZ_Ask([&] { Word(category, res, flags); });
                    FUZZ_Ask([&] {
                        bool existed = false;
                        rd.AddResource(category, res, "R", Word(category, res, flags), &existed);
                    });
                    FUZZ_Ask([&] { rd.FindEquivalent(dict, res, Word(category, res, flags)); });
                    if (category == CPDF_ResourcesDict::kColorSpace) {
                        FUZZ_Ask([&] { rd.GetColorSpace(name).NumComponents(); });
                        FUZZ_Ask([&] { rd.AddColorSpaceObject(res, "CS"); });
                    } else if (category == CPDF_ResourcesDict::kShading) {
                        FUZZ_Ask([&] { rd.AddShadingObject(res, "Sh"); });
                        FUZZ_Ask([&] { rd.FindShading(res); });
                        FUZZ_Ask([&] { rd.FindShading(CPDF_Shading(res)); });
                    } else if (category == CPDF_ResourcesDict::kXObject) {
                        FUZZ_Ask([&] { rd.AddXObject(res, "X"); });
                    }
                }
            });
        }
        FUZZ_Ask([&] { rd.FindColorSpaceByColorants({"Cyan", "Spot"}); });
        FUZZ_Ask([&] {
            std::vector<CPDF_ResourcesDict> nested;
            rd.CollectNested(nested, 15);
        });
        FUZZ_Ask([&] {
            std::vector<CPDF_ColorSpace> used;
            rd.GetUsedColorSpaces(used, false, true);
        });
        FUZZ_Ask([&] {
            std::vector<std::string> colorants;
            rd.GetColorants(colorants, false, true, true);
        });
        FUZZ_Ask([&] {
            std::ostringstream os;
            rd.Dump(os);
        });
        FUZZ_Ask([&] { CPDF_ResourcesDict::Duplicate(rd, size % 3 == 0); });

        // A page around the dictionary.
        FUZZ_Ask([&] {
            GLOB_Object page = doc.NewDict(0, true);
            page.PutName("Type", "Page");
            page.PutKey("MediaBox", cpdf_test::Obj(doc, "[0 0 612 792]"));
            page.PutKey("Resources", resources);
            if (objs.size() > 1 && !objs[1].IsNullHandle()) page.PutKey("Contents", objs[1]);
            CPDF_Page p(page);
            FUZZ_Ask([&] { p.GetCropBox(); });
            FUZZ_Ask([&] { p.GetRotate(); });
            FUZZ_Ask([&] {
                CPDF_ResourcesDict pr = p.GetResources();
                pr.GetColorSpaceDict();
                std::vector<CPDF_ResourcesDict> nested;
                pr.GetNestedResources(nested, 15);
            });
            FUZZ_Ask([&] { FUZZ_ReadStream(p.GetContentStream(), 1 << 20); });
        });
    } catch (const GLIB_Exception&) {
    }
    return 0;
}
