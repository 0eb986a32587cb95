// Reads fuzz input as a few PDF objects that may refer to one another (see
// CPDF_FuzzObjects.h) and puts segment 0 to the readers of halftones,
// separation information and colour conversion: it is validated, read and
// described as a halftone and as a SeparationInfo dictionary, taken as a
// colour space whose colours are converted and mapped onto colorants
// (segment 1, when there is one, serving as the transfer function), and
// put as /SeparationInfo on the pages of a small document that is then
// scanned for printed pages. Every run ends with answers or an error
// exception, never a crash, a hang or a fatal trace.
//
// Seeds (corpus files hold one each):
//   <</HalftoneType 5/Default<</HalftoneType 1/Frequency 60/Angle 45/SpotFunction/Round>>/Cyan/OBJ0>>
//   <</Pages[/OBJ0 3]/DeviceColorant(Cyan)/ColorSpace[/Separation/Cyan/DeviceCMYK<</FunctionType 2/Domain[0 1]/C0[0 0 0 0]/C1[1 0 0 0]/N 1>>]>>
//   [/Indexed[/DeviceN[/Cyan/Spot]/DeviceCMYK/OBJ1]1<00FF8040>]%%<</FunctionType 4/Domain[0 1 0 1]/Range[0 1 0 1 0 1 0 1]>>stream{pop 0 0 0}
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Halftone.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "CPDF/CPDF_Type1Halftone.h"
#include "CPDF/CPDF_Type5Halftone.h"
#include "CPDF_FuzzObjects.h"
#include "FUZZ_Support.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GRPH/GRPH_Rect.h"
#include "PDFU/PDFU_PageScan.h"

namespace CU = CPDF_ColorUtils;

namespace {

void Halftone(const GLOB_Object& obj) {
    std::string message;
    FUZZ_Ask([&] { CPDF_Halftone::Validate(obj, message); });
    FUZZ_Ask([&] {
        CPDF_Halftone ht(obj);
        std::ostringstream os;
        FUZZ_Ask([&] { ht.Dump(os); });
        if (ht.GetCore()) FUZZ_Ask([&] { ht.GetCore()->Validate(obj, message); });
        FUZZ_Ask([&] { (void)(ht == CPDF_Halftone(obj)); });
        if (ht.GetHalftoneType() == 1) {
            CPDF_Type1Halftone t1 = ht.GetType1Halftone();
            FUZZ_Ask([&] { t1.GetAngle(); });
            FUZZ_Ask([&] { t1.GetFrequency(); });
            FUZZ_Ask([&] { t1.GetAccurateScreens(); });
            FUZZ_Ask([&] { t1.GetHalftoneName(); });
        } else if (ht.GetHalftoneType() == 5) {
            CPDF_Type5Halftone t5 = ht.GetType5Halftone();
            for (const std::string& name : t5.GetColorantNames())
                FUZZ_Ask([&] { t5.GetColorantHalftone(name).Dump(os); });
            FUZZ_Ask([&] { t5.GetDefault().Dump(os); });
            FUZZ_Ask([&] { t5.GetHalftoneName(); });
        }
    });
}

void SeparationInfo(const GLOB_Object& obj) {
    FUZZ_Ask([&] {
        CPDF_SeparationInfo info(obj);
        FUZZ_Ask([&] { info.GetDeviceColorant(); });
        FUZZ_Ask([&] { info.GetColorSpace(); });
        FUZZ_Ask([&] { info.GetPages(); });
    });
}

void Colours(const GLOB_Object& obj, const GLOB_Object& transfer, size_t size) {
    FUZZ_Ask([&] {
        CPDF_ColorSpace space(obj);
        int n = 4;
        FUZZ_Ask([&] { n = space.NumComponents(); });
        if (n < 0 || n > 32) n = 4;
        std::vector<double> values(static_cast<size_t>(n));
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((size + 37 * i) % 11) / 10.0;
        CPDF_Color color(values);
        CPDF_Function none;
        FUZZ_Ask([&] { CU::ConvertToAlternate(color, space, none, none); });
        FUZZ_Ask([&] { CU::ConvertToRGB(color, space); });
        CPDF_GraphicsState gs;
        if (!transfer.IsNullHandle()) gs.SetTransfer(transfer);
        FUZZ_Ask([&] { CU::ApplyTransfer(gs, space, color); });
        FUZZ_Ask([&] {
            std::vector<CPDF_ColorantTint> out;
            CU::MapColorToColorants(out, {"Cyan", "Magenta", "Yellow", "Black", "Spot"}, space, color,
                                    gs.GetTransfer(), size % 2 == 0, static_cast<int>(size % 3), 0);
        });
        FUZZ_Ask([&] { CU::PaintsAllColorant(space, true, gs); });
        FUZZ_Ask([&] { CU::UsesOnlyProcessColorants(space); });
    });
}

void Scan(const GLOB_Object& info) {
    FUZZ_Ask([&] {
        CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
        for (int i = 0; i < 3; ++i) doc.CreatePage(1 << 20, GRPH_Rect(0, 0, 100, 100));
        GLOB_Object page = doc.GetPage(1).GetObject();
        page.PutKey("SeparationInfo", info);
        PDFU_PageScan scan(doc);
        scan.FindGroup(1);
    });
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
        GLOB_Object second = objs.size() > 1 ? objs[1] : GLOB_Object();
        Halftone(obj);
        SeparationInfo(obj);
        Colours(obj, second, size);
        Scan(obj);
    } catch (const GLIB_Exception&) {
    }
    return 0;
}
