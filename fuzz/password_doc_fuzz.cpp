// Opens fuzz input as an encrypted document with a password, as the host
// opens a file given with --password (see FUZZ_DocInput.h: an options byte,
// the password line, then the document; qpdf's standard security handler
// with RC4 and AES keys). The opened document is read as the plug-ins read
// their inputs: its permissions, and on its first page the elements of the
// content (each stream decrypted), the inks, and one of the operations that
// take documents: a compare of the document with itself by objects, a merge
// of its first page with itself, or a copy of its pages. Then it is saved as
// it is and with new passwords, and the saved file opened again with them.
// Every run ends with answers or an error exception, never a crash, a hang
// or a fatal trace.
//
// The options byte: bits 0-1 pick the operation (none, compare, merge,
// copy), bit 2 saves the document keeping its security and opens it again,
// bit 3 gives it new passwords (the user password read, an owner password
// made from it; bits 4-7 the restrictions) before that save and opens it
// with each of them.
//
// Seeds: fuzz/seeds/password_doc_fuzz/ (written by
// fuzz/seeds/make_password_seeds.sh).
#include <cstdint>
#include <string>
#include <vector>

#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_LayerNameSet.h"
#include "MNTF/MNTF_MergeOpFactory.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_UserMessages.h"
#include "FUZZ_DocInput.h"
#include "FUZZ_HostDoc.h"

namespace password_doc_fuzz {

// The pages read of each input (the first), and the elements taken of a page.
constexpr unsigned kMaxPages = 1;
constexpr int kMaxElements = 2000;

void ReadPage(const CPDF_Page& page) {
    FUZZ_Ask([&] {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        for (int n = 0; n < kMaxElements && parser.ParseNext(); ++n) parser.Current().BoundingBox(true);
    });
    FUZZ_Ask([&] {
        std::vector<std::string> inks;
        MNTF_PageInks(page, inks);
    });
}

void Operate(unsigned which, const CPDF_Doc& doc, unsigned pages) {
    if (pages == 0 || which == 0) return;
    CPDF_Doc out = FUZZ_HostDoc::NewDoc();
    FUZZ_Ask([&] {
        MNTF_UserMessages messages;
        const std::vector<MNTF_PagePair> pairs{MNTF_PagePair(0, 0)};
        const GLOB_Object none;
        if (which == 1) {
            static const MNTF_CompareOpFactory factory{none, none, none, FONT_ResourceContext()};
            MNTF_CompareSettings settings;
            settings.SetObjectsOnly(true);
            for (GNRC_Operation& op : factory.MakeCompareOps(doc, doc, pairs, settings, out)) op.Run();
        } else if (which == 2) {
            static const MNTF_MergeOpFactory factory{none, none, none, FONT_ResourceContext()};
            MNTF_LayerNameSet names;
            for (int kind = 0; kind < MNTF_kLayerKinds; ++kind) names.SetName(kind, "Layer " + std::to_string(kind));
            for (GNRC_Operation& op : factory.CreateMergeLayersOp(doc, doc, names, pairs, out)) op.Run();
        } else {
            out.CopyPages(doc, 0, static_cast<int>(pages), 0, 1, true, true);
        }
    });
    FUZZ_HostDoc::Close(out);
}

// Opens the saved file with the password and reads its first page.
void OpenSaved(const std::string& password) {
    CPDF_Doc again;
    FUZZ_Ask([&] {
        CPDF_PDFL_NewDoc(again);
        again.Open(GFIL_CreateFileSpec(FUZZ_HostDoc::Get().OutputPath()), 0, password);
        again.GetPermissions();
        if (again.GetPageCount() > 0) ReadPage(again.GetPage(0));
    });
    FUZZ_HostDoc::Close(again);
}

void Save(const FUZZ_DocInput& in, CPDF_Doc& doc, const std::string& password) {
    if (!in.Bits(2, 1) && !in.Bits(3, 1)) return;
    const std::string owner = password + "-owner";
    FUZZ_Ask([&] {
        if (in.Bits(3, 1)) doc.SetDocSecurity(password, owner, static_cast<int>(in.Bits(4, 15) << 1), password);
        doc.SaveAs(GFIL_CreateFileSpec(FUZZ_HostDoc::Get().OutputPath()), 5);
        OpenSaved(password);
        if (in.Bits(3, 1)) OpenSaved(owner);
    });
    FUZZ_HostDoc::Get().RemoveOutput();
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_DocInput in(data, size);
    const std::string password = FUZZ_SplitPassword(in.first);
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().OpenAs(0, in.first.data, in.first.size, doc, password)) return 0;
    FUZZ_Ask([&] {
        FUZZ_Reached();
        doc.GetPermissions();
        const unsigned count = doc.GetPageCount();
        const unsigned pages = count < kMaxPages ? count : kMaxPages;
        for (unsigned i = 0; i < pages; ++i) ReadPage(doc.GetPage(i));
        Operate(in.Bits(0, 3), doc, pages);
        Save(in, doc, password);
    });
    FUZZ_HostDoc::Close(doc);
    return 0;
}

}  // namespace password_doc_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return password_doc_fuzz::Run(data, size); }
