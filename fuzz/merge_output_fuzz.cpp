// Reads fuzz input as a merged document (see FUZZ_DocInput.h: an options
// byte, then the document) and works it as the merge plug-in does after the
// merge: objects of a page picked from its display list and moved between
// the Output and the Discarded layers, the outside trapper's colorants of
// the pages analysed (TPDF_HdagTools), and the merge output made into a new
// document, as shown or re-trapped (the kept traps adjusted and the new
// borders trapped), its report notes taken off and the result saved. Only
// the first page of a document is kept. Every run ends with answers or an
// error exception, never a crash, a hang or a fatal trace.
//
// The options byte: bit 0 re-traps the output, bits 1-3 pick the move (1:
// every object to Discarded, 2: every other object to Output, 3: the
// objects at the page's centre to Discarded and back to Output, any other:
// none, so that most runs skip the page's display list), bit 4 saves the
// output, bits 5-7 cancel the output at a progress report (never, or the
// 1st to the 300th).
//
// A run builds one display list at most: the moves build the whole page's,
// the re-trapping the output page's, and the two together cost several
// times either alone (the fuzzer's corpus fills with such inputs, as they
// reach the most). So a run that re-traps moves nothing; documents whose
// objects were moved before reach the re-trapping of moved objects as
// seeds (with VORN_FUZZ_SAVE_MOVED=<file> a run saves its document after
// the moves there, see fuzz/seeds/make_merge_output_seeds.sh).
//
// Seeds: fuzz/seeds/merge_output_fuzz/ (written by
// fuzz/seeds/make_merge_output_seeds.sh).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "MNTF/MNTF_DisplayList.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_MergeOpFactory.h"
#include "MNTF/MNTF_UserMessages.h"
#include "TPDF/TPDF_HdagTools.h"
#include "FUZZ_DocInput.h"
#include "FUZZ_HostDoc.h"

namespace merge_output_fuzz {

// The pages kept of each input.
constexpr unsigned kMaxPages = 1;
constexpr std::int32_t kAllDrawTypes = 0x3FF;

const MNTF_MergeOpFactory& Factory() {
    static const MNTF_MergeOpFactory factory{GLOB_Object(), GLOB_Object(), GLOB_Object(), FONT_ResourceContext()};
    return factory;
}

// The outside trapper's colorants and black inks of a page, against the
// colorant details of its own content.
void AnalyzeColorants(const CPDF_Page& page) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    const TPDF_ColorantDetails existing(page, &scratch);
    TPDF_ColorantDetails details(&scratch);
    std::vector<std::string> blacks;
    TPDF_HdagTools tools(page);
    tools.HasTraps();
    tools.Analyze(existing, details, blacks);
}

// Moves objects of the page between the layers, as the user selects them
// in the page's display list.
void MoveObjects(const FUZZ_DocInput& in, CPDF_Doc& doc, const CPDF_Page& page) {
    const unsigned move = in.Bits(1, 7);
    if (move == 0 || move > 3) return;
    MNTF_DisplayList list;
    for (GNRC_Operation& op : Factory().CreateDisplayListOp(page, doc, &list)) op.Run();
    if (list.IsEmpty()) return;
    const GRPH_Rect box = page.GetCropBox();
    std::vector<int> hits;
    std::vector<std::int32_t> ids;
    switch (move) {
    case 1:
        list.ObjectsInBox(box, kAllDrawTypes, hits);
        ids.assign(hits.begin(), hits.end());
        for (GNRC_Operation& op : Factory().CreateToDiscardLayerOp(ids, list, page, doc)) op.Run();
        break;
    case 2:
        list.ObjectsInBox(box, kAllDrawTypes, hits);
        for (std::size_t i = 0; i < hits.size(); i += 2) ids.push_back(hits[i]);
        for (GNRC_Operation& op : Factory().CreateToOutputLayerOp(ids, list, page, doc)) op.Run();
        break;
    case 3:
        list.HitTest(GRPH_Point((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2), kAllDrawTypes, hits);
        ids.assign(hits.begin(), hits.end());
        for (GNRC_Operation& op : Factory().CreateToDiscardLayerOp(ids, list, page, doc)) op.Run();
        for (GNRC_Operation& op : Factory().CreateToOutputLayerOp(ids, list, page, doc)) op.Run();
        break;
    default:
        break;
    }
}

void Output(const FUZZ_DocInput& in, const CPDF_Doc& merged) {
    CPDF_Doc out = FUZZ_HostDoc::NewDoc();
    FUZZ_Ask([&] {
        MNTF_UserMessages messages;
        static const long kCancelAt[] = {0, 1, 2, 3, 10, 30, 100, 300};
        FUZZ_Budget budget(kCancelAt[in.Bits(5, 7)]);
        const bool retrap = in.Bits(0, 1);
        bool done = true;
        for (GNRC_Operation& op : Factory().CreateMergeOutputOp(merged, retrap, retrap, out)) {
            op.Prepare(&budget, 0);
            done = done && op.Run();
        }
        if (!done) return;
        for (unsigned i = 0; i < out.GetPageCount(); ++i) {
            CPDF_Page page = out.GetPage(i);
            page.RemoveAnnotByName("Lumerant");
            page.RemoveAnnotByName("LumerantPopup");
        }
        if (in.Bits(4, 1)) {
            out.SaveAs(GFIL_CreateFileSpec(FUZZ_HostDoc::Get().OutputPath()), 5);
            FUZZ_HostDoc::Get().RemoveOutput();
        }
    });
    FUZZ_HostDoc::Close(out);
}

void Work(const FUZZ_DocInput& in, CPDF_Doc& doc) {
    const unsigned count = doc.GetPageCount();
    if (count > kMaxPages) doc.DeletePages(static_cast<int>(kMaxPages), static_cast<int>(count) - 1);
    const unsigned kept = doc.GetPageCount();
    // The plug-in works only merged documents whose layers it accepts.
    const MNTF_MergeLayers layers(doc);
    bool merged = false;
    FUZZ_Ask([&] { merged = layers.IsMergeDocument(); });
    if (!merged) return;
    FUZZ_Reached();
    std::string reasons;
    FUZZ_Ask([&] { merged = layers.ValidateOCProperties(&reasons); });
    if (!merged) return;
    for (unsigned i = 0; i < kept; ++i) FUZZ_Ask([&] { AnalyzeColorants(doc.GetPage(i)); });
    if (kept > 0 && !in.Bits(0, 1)) FUZZ_Ask([&] { MoveObjects(in, doc, doc.GetPage(0)); });
    if (const char* moved = std::getenv("VORN_FUZZ_SAVE_MOVED"))
        FUZZ_Ask([&] { doc.SaveAs(GFIL_CreateFileSpec(moved), 5); });
    Output(in, doc);
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_DocInput in(data, size);
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().OpenAs(0, in.first.data, in.first.size, doc, "")) return 0;
    FUZZ_Ask([&] { Work(in, doc); });
    FUZZ_HostDoc::Close(doc);
    return 0;
}

}  // namespace merge_output_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return merge_output_fuzz::Run(data, size); }
