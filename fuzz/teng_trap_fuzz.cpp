// The trap engine on whole PDF files: the first page of the file (opened
// through the substitute host, see FUZZ_HostDoc.h) is parsed into elements by the
// element parser, the engine's display list is built over the page's media
// box (at most 1000 points a side) with the page's colorants, the new
// borders are trapped with the default trap parameters and the traps are
// written through an element writer into a new stream. The engine is put
// back to its start after every run. Every run ends with traps or an error
// exception, never a crash, a hang or a fatal trace.
//
// Seeds: fuzz/seeds/teng_trap_fuzz/ (written by fuzz/seeds/make_file_seeds.py).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "FUZZ_PdfInput.h"
#include "FUZZ_Support.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrappingParameters.h"

// Named, not anonymous: the replay build compiles several targets in one file.
namespace teng_trap_fuzz {

constexpr double kMaxSide = 1000;

void DropEngine() {
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
}

void Trap(CPDF_Doc& doc, const CPDF_Page& page) {
    GRPH_Rect r = page.GetMediaBox();
    r.Normalize();
    if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1)) return;
    const double box[4] = {r.x0, r.y0, std::min(r.x1, r.x0 + kMaxSide), std::min(r.y1, r.y0 + kMaxSide)};
    TENG_DisplayList dl(box, TPDF_ColorantDetails(page).GetObject(), 1, 5.0);
    {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        dl.Build(parser, nullptr);
    }
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_TrappingParameters params(&scratch);
    GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
    CPDE_ElementWriter writer(out, doc.NewDict(4, true));
    dl.TrapNewBorders(params, writer, nullptr);
    writer.Close();
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_OnFirstPage(data, size, Trap);
    DropEngine();
    return 0;
}

}  // namespace teng_trap_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return teng_trap_fuzz::Run(data, size); }
