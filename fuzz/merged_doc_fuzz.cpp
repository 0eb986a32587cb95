// Reads fuzz input as a merged document through the host (see
// FUZZ_HostDoc.h) and works it as the merge plug-in does once the document
// is shown: its merge layers (recognised, checked, the inputs' names, the
// group of each layer kind, the membership groups and marks of every draw
// type, with and without traps), the first pages' memberships and marks, the
// report notes ("Lumerant" and its popup) found and taken off, and the
// display list of the page with the properties of its elements, hit at a few
// points and boxes. The pages are also paired as a merge pairs two inputs
// (the input with itself), and the merge-layers operation runs on the first
// page against the last one, which may be of another size. Every run ends with answers or an
// error exception, never a crash, a hang or a fatal trace.
//
// Seeds: fuzz/seeds/merged_doc_fuzz/ (written by
// fuzz/seeds/make_merged_seeds.sh).
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "MNTF/MNTF_DisplayList.h"
#include "MNTF/MNTF_LayerNameSet.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_MergeOpFactory.h"
#include "MNTF/MNTF_PagePair.h"
#include "FUZZ_HostDoc.h"

namespace merged_doc_fuzz {

constexpr unsigned kMaxPages = 2;
constexpr int kDrawTypes = 10;
constexpr std::int32_t kAllDrawTypes = 0x3FF;

const MNTF_MergeOpFactory& Factory() {
    static const MNTF_MergeOpFactory factory{GLOB_Object(), GLOB_Object(), GLOB_Object(), FONT_ResourceContext()};
    return factory;
}

void ReadLayers(const MNTF_MergeLayers& layers) {
    std::string text;
    FUZZ_Ask([&] { layers.ValidateOCProperties(&text); });
    FUZZ_Ask([&] { layers.HasTrapGroups(); });
    for (int input : {1, 2}) {
        FUZZ_Ask([&] { layers.GetInputName(input); });
        FUZZ_Ask([&] { layers.GetInputFileSpec(input); });
    }
    for (int kind = 0; kind < 12; ++kind) FUZZ_Ask([&] { layers.GroupOfKind(kind); });
    for (int d = 0; d < kDrawTypes; ++d)
        for (bool trap : {false, true}) FUZZ_Ask([&] { layers.MembershipMarks(d, trap); });
}

void ReadPage(const MNTF_MergeLayers& layers, CPDF_Doc& doc, CPDF_Page page) {
    for (bool trap : {false, true}) {
        FUZZ_Ask([&] { MNTF_PageMembershipIds(layers, page, trap); });
        for (int d = 0; d < kDrawTypes; ++d) FUZZ_Ask([&] { layers.FindMembershipMark(page, d, trap); });
    }
    FUZZ_Ask([&] { layers.MarksOfOutputFolder(page); });
    FUZZ_Ask([&] { layers.MarksOfMergeGroups(page); });
    // The report notes, as the output takes them off.
    for (const char* name : {"Lumerant", "LumerantPopup"}) {
        FUZZ_Ask([&] {
            GLOB_Object annot;
            page.FindAnnotByName(name, annot);
        });
        FUZZ_Ask([&] { page.RemoveAnnotByName(name); });
    }
    // The display list and the picks on it.
    FUZZ_Ask([&] {
        MNTF_DisplayList list;
        std::vector<GNRC_Operation> ops = Factory().CreateDisplayListOp(page, doc, &list);
        for (GNRC_Operation& op : ops) op.Run();
        if (list.IsEmpty()) return;
        const GRPH_Rect box = page.GetCropBox();
        const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        std::vector<int> hits;
        for (const GRPH_Point& p : {GRPH_Point(cx, cy), GRPH_Point(box.x0 + 1, box.y0 + 1), GRPH_Point(-1e9, 1e9)})
            FUZZ_Ask([&] { list.HitTest(p, kAllDrawTypes, hits); });
        FUZZ_Ask([&] { list.ObjectsInBox(box, kAllDrawTypes, hits); });
        FUZZ_Ask([&] { list.ObjectsInBox(GRPH_Rect(box.x0, box.y0, cx, cy), 0x1F, hits); });
        for (int id : hits) FUZZ_Ask([&] { list.GetEntry(id); });
    });
}

// The pairing of the input with itself, and the merge of its first page with
// its last.
void MergePages(const CPDF_Doc& doc, unsigned count) {
    FUZZ_Ask([&] {
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(doc, doc, pairs);
    });
    if (count == 0) return;
    FUZZ_Ask([&] {
        CPDF_Doc out = FUZZ_HostDoc::NewDoc();
        FUZZ_Ask([&] {
            MNTF_LayerNameSet names;
            for (int kind = 0; kind < MNTF_kLayerKinds; ++kind) names.SetName(kind, "Layer " + std::to_string(kind));
            const std::vector<MNTF_PagePair> pairs{MNTF_PagePair(0, static_cast<std::int32_t>(count - 1))};
            for (GNRC_Operation& op : Factory().CreateMergeLayersOp(doc, doc, names, pairs, out)) op.Run();
        });
        FUZZ_HostDoc::Close(out);
    });
}

int Run(const uint8_t* data, size_t size) {
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().Open(data, size, doc)) return 0;
    FUZZ_Ask([&] {
        unsigned count = 0;
        FUZZ_Ask([&] { count = doc.GetPageCount(); });
        MNTF_MergeLayers layers(doc);
        bool merged = false;
        FUZZ_Ask([&] { merged = layers.IsMergeDocument(); });
        if (merged) {
            FUZZ_Reached();
            ReadLayers(layers);
            for (unsigned i = 0; i < count && i < kMaxPages; ++i) FUZZ_Ask([&] { ReadPage(layers, doc, doc.GetPage(i)); });
        }
        MergePages(doc, count);
    });
    FUZZ_HostDoc::Close(doc);
    return 0;
}

}  // namespace merged_doc_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return merged_doc_fuzz::Run(data, size); }
