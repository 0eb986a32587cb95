// Compares two documents object by object as the compare plug-in does: the
// fuzz input holds both (see FUZZ_DocInput.h: an options byte, document A,
// the pair separator line, document B; without the separator the document
// is compared with itself). Their pages are paired (MNTF_MatchPages; two
// documents it refuses are compared first page against first page), the
// first pair compared by the real compare operation into a new document
// (element parsers, comparator, hashing and the match runs of both pages,
// the layers and outlines it writes), its messages turned into the report
// notes, and the result saved as the plug-in saves it. Every run ends with
// answers or an error exception, never a crash, a hang or a fatal trace.
//
// The options byte: bit 0 drops traps, bit 1 compares objects only (with
// outlines), bits 2-3 pick the tolerances (the defaults, none, wide, odd
// values a preferences file may hold), bit 4 saves the result, bits 5-7
// cancel the run at a progress report (never, or the 1st to the 1000th).
//
// Seeds: fuzz/seeds/compare_docs_fuzz/ (written by
// fuzz/seeds/make_doc_pair_seeds.sh).
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "MNTF/MNTF_AnnotReport.h"
#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_PagePair.h"
#include "FUZZ_DocPair.h"

namespace compare_docs_fuzz {

// The report notes of a run: the parameters of each page's messages.
class Report : public MNTF_AnnotReport {
public:
    void Prepare() override {}
    std::wstring PageText(std::int32_t page) override {
        std::wstring text;
        for (const MNTF_UserMessage& m : FilterByPage(page, 2))
            for (const std::wstring& p : m.parameters) text += p + L" ";
        return text;
    }
};

MNTF_CompareSettings Settings(const FUZZ_DocInput& in) {
    MNTF_CompareSettings settings;
    settings.SetIgnoreTraps(in.Bits(0, 1));
    settings.SetObjectsOnly(in.Bits(1, 1));
    switch (in.Bits(2, 3)) {
    case 1:
        settings.SetPositionTolerance(0);
        settings.SetTintTolerance(0);
        break;
    case 2:
        settings.SetPositionTolerance(72);
        settings.SetTintTolerance(0.5);
        break;
    case 3:
        settings.SetPositionTolerance(-1);
        settings.SetTintTolerance(1e300);
        break;
    default:
        break;
    }
    return settings;
}

void Compare(const FUZZ_DocInput& in, const CPDF_Doc& a, const CPDF_Doc& b) {
    const std::vector<MNTF_PagePair> pairs = FUZZ_FirstPagePair(a, b);
    CPDF_Doc out = FUZZ_HostDoc::NewDoc();
    FUZZ_Ask([&] {
        Report report;
        static const long kCancelAt[] = {0, 1, 3, 10, 30, 100, 300, 1000};
        FUZZ_Budget budget(kCancelAt[in.Bits(5, 7)]);
        std::vector<GNRC_Operation> ops = FUZZ_CompareFactory().MakeCompareOps(a, b, pairs, Settings(in), out);
        FUZZ_Reached();
        bool done = true;
        for (GNRC_Operation& op : ops) {
            op.Prepare(&budget, 0);
            done = done && op.Run();
        }
        if (!done) return;
        report.AddAnnotations("Ostreviant", "VORN Ostrevo", out);
        if (in.Bits(4, 1)) {
            out.SaveAs(GFIL_CreateFileSpec(FUZZ_HostDoc::Get().OutputPath()), out.HasOCProperties() ? 5 : 4);
            FUZZ_HostDoc::Get().RemoveOutput();
        }
    });
    FUZZ_HostDoc::Close(out);
}

int Run(const uint8_t* data, size_t size) { return FUZZ_RunOnPair(data, size, Compare); }

}  // namespace compare_docs_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return compare_docs_fuzz::Run(data, size); }
