#include "DMRG/DMRG_MergeDialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "ADMC/ADMC_Utils.h"
#include "DMRG/DMRG_Text.h"
#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Trace.h"
#include "MNTF/MNTF_AnnotReport.h"
#include "PDFU/PDFU_PageScan.h"
#include "TPDF/TPDF_HdagTools.h"
#include "XCHG/XCHG_Paths.h"

namespace {

const char kPdfExtension[] = ".pdf";
// A chosen path may be as long as the file system allows.
constexpr ASInt32 kPathBufferSize = 4096;
// Pages of unequal size or rotation named in the refusal, at most.
constexpr std::size_t kUnequalPagesNamed = 3;

// A length in points as a user reads it: at most two decimals, no trailing zeros.
std::string Points(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

// "page 2 of 'old.pdf' is 300 x 200 pt" (with where its media box starts
// when only that differs), or its rotation.
std::string PageShape(std::int32_t page, const std::string& name, const GRPH_Rect& box, int rotate, bool size,
                      bool place) {
    std::string text = "page " + std::to_string(page + 1) + " of '" + name + "'";
    if (!size) return text + " is turned " + std::to_string(rotate) + " degrees";
    text += " is " + Points(std::fabs(box.x1 - box.x0)) + " x " + Points(std::fabs(box.y1 - box.y0)) + " pt";
    if (place) text += " from (" + Points(std::min(box.x0, box.x1)) + ", " + Points(std::min(box.y0, box.y1)) + ")";
    return text;
}

// The refusal of pages that do not pair: which pages differ in size (or in
// rotation, when no size differs) and that the versions must pair page by page.
std::string UnequalPagesText(const std::vector<MNTF_UnequalPair>& unequal, const std::string& nameA,
                             const std::string& nameB) {
    bool sizes = false;
    for (const MNTF_UnequalPair& u : unequal) sizes = sizes || !MNTF_SameMediaBox(u.boxA, u.boxB);
    std::string list;
    std::size_t named = 0;
    for (const MNTF_UnequalPair& u : unequal) {
        if (sizes == MNTF_SameMediaBox(u.boxA, u.boxB)) continue;
        if (named == kUnequalPagesNamed) {
            list += "; and more";
            break;
        }
        const bool place = std::fabs(std::fabs(u.boxA.x1 - u.boxA.x0) - std::fabs(u.boxB.x1 - u.boxB.x0)) <= 0.015 &&
                           std::fabs(std::fabs(u.boxA.y1 - u.boxA.y0) - std::fabs(u.boxB.y1 - u.boxB.y0)) <= 0.015;
        list += std::string(named++ ? "; " : "") + PageShape(u.pair.pageA, nameA, u.boxA, u.rotateA, sizes, place) +
                ", " + PageShape(u.pair.pageB, nameB, u.boxB, u.rotateB, sizes, place);
    }
    return MNTF_FormatReportText(ADMC_LoadString(sizes ? 10038 : 10039), {list});
}

}  // namespace

bool DMRG_HasHeidelbergTraps(const CPDF_Doc& document) {
    const unsigned count = document.GetPageCount();
    for (unsigned i = 0; i < count; ++i)
        if (TPDF_HdagTools(document.GetPage(i)).HasTraps()) return true;
    return false;
}

std::string DMRG_FixPdfExtension(const std::string& path) {
    std::string fixed = path;
    const std::string doubled = std::string(".") + kPdfExtension;
    if (fixed.size() >= doubled.size() && fixed.compare(fixed.size() - doubled.size(), doubled.size(), doubled) == 0)
        fixed.erase(fixed.size() - doubled.size());
    std::string upper = fixed;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find(".PDF") == std::string::npos) fixed += kPdfExtension;
    return fixed;
}

namespace {

// The host's file chooser (open or save) over PDF files, the chosen name's
// extension fixed up; a file-system error is said and the chooser comes
// again. A null spec when the user cancels or the file does not serve.
GFIL_FileSpec ChooseFile(bool save, int titleId) {
    const std::string title = ADMC_LoadString(titleId);
    const std::string filter = std::string("PDF Files (*") + kPdfExtension + ")";
    const std::string name = std::string("*") + kPdfExtension;
    auto chooser = save ? sADMBasic->ChooseFileToSave : sADMBasic->ChooseFileToOpen;
    for (;;) {
        std::vector<char> path(static_cast<size_t>(kPathBufferSize), '\0');
        if (!chooser(title.c_str(), filter.c_str(), nullptr, name.c_str(), path.data(), kPathBufferSize))
            return GFIL_FileSpec();
        std::string chosen = DMRG_FixPdfExtension(path.data());
        try {
            GFIL_FileSpec spec = GFIL_CopyFileSpec(GLIB_OsTextToWide(chosen));
            // A file to write need not exist yet; one to read must.
            if (GFIL_HasPath(spec) && (save || spec->Exists())) return spec;
            return GFIL_FileSpec();
        } catch (const GFIL_Exception& e) {
            if (e.GetCode() == 1158001)
                ADMC_AlertErrorId(10029);
            else
                ADMC_AlertError(e.GetDeveloperMessageNarrow());
        }
    }
}

}  // namespace

GFIL_FileSpec DMRG_ChooseInputFile() { return ChooseFile(false, 10071); }
GFIL_FileSpec DMRG_ChooseOutputFile() { return ChooseFile(true, 10084); }

DMRG_MergeDialog::DMRG_MergeDialog(XCHG_PluginPreferences* preferences)
    : ADMC_ModalDialogBase(kADMModalDialogStyle, preferences) {}

DMRG_MergeDialog::~DMRG_MergeDialog() = default;

int DMRG_MergeDialog::Run(const std::vector<AVDoc>& openDocs, const DMRG_DocHolder& target, DMRG_DocHolder& source,
                          std::vector<MNTF_PagePair>& pairs, MNTF_LayerNameSet& names) {
    m_openDocs = openDocs;
    m_target = target;
    if (ADMC_ModalDialogBase::Run("VORN:MergeDialog", kDialogId, NotifyFlag, 0) != kMerge) return 1;
    source = m_source;
    pairs = m_pairs;
    names = m_names;
    return 0;
}

ADMErr DMRG_MergeDialog::Initialize() {
    sADMDialog->SetDefaultItemID(GetDialogRef(), kMerge);
    sADMDialog->SetCancelItemID(GetDialogRef(), kCancel);
    SetItemTextAndRedraw(kTargetName, m_target.GetName());
    DMRG_FillDocumentList(GetItem(kSourceList), 10080, m_openDocs);
    SelectListEntry(kSourceList, m_openDocs.size() == 1 ? 1 : 0);
    EnableItem(kMerge, CanMerge(), true);
    return kADMNoErr;
}

void DMRG_FillDocumentList(ADMItemRef item, int placeholderId, const std::vector<AVDoc>& docs) {
    sADMItem->Enable(item, 1);
    ADMListRef list = sADMItem->GetList(item);
    ADMEntryRef placeholder = sADMList->InsertEntry(list, 0);
    sADMEntry->SetText(placeholder, ADMC_LoadString(placeholderId).c_str());
    sADMEntry->Enable(placeholder, 0);
    for (size_t i = 0; i < docs.size(); ++i) {
        ADMEntryRef entry = sADMList->InsertEntry(list, static_cast<ASInt32>(i + 1));
        sADMEntry->SetText(entry, XCHG_GetDocFileName(docs[i]).c_str());
    }
}

void DMRG_ShowChosenFile(ADMItemRef item, const GFIL_FileSpec& file) {
    ADMEntryRef first = sADMList->IndexEntry(sADMItem->GetList(item), 0);
    sADMEntry->SetText(first, GLIB_OsText(file.GetName()).c_str());
    sADMEntry->Enable(first, 1);
}

bool DMRG_MergeDialog::CanMerge() const {
    if (GetSelectedListEntry(kSourceList) > 0) return true;
    return GFIL_HasPath(m_browsed) && m_browsed->Exists();
}

void DMRG_MergeDialog::Notify(ADMNotifierRef notifier) {
    if (sADMNotifier->IsNotifierType(notifier, kADMCloseHitNotifier)) {
        EndDialog(kCancel, true);
        return;
    }
    if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) return;
    ADMItemRef item = sADMNotifier->GetItem(notifier);
    switch (item ? sADMItem->GetID(item) : 0) {
        case kSourceList: EnableItem(kMerge, CanMerge(), true); break;
        case kBrowse:
            if (GFIL_FileSpec chosen = Browse()) {
                m_browsed = chosen;
                EnableItem(kMerge, CanMerge(), true);
            }
            break;
        case kMerge:
            if (Validate()) EndDialog(kMerge, false);
            break;
        case kCancel: EndDialog(kCancel, true); break;
        default: break;
    }
}

GFIL_FileSpec DMRG_MergeDialog::Browse() {
    GFIL_FileSpec spec = DMRG_ChooseInputFile();
    if (!GFIL_HasPath(spec) || !spec->Exists()) return GFIL_FileSpec();
    DMRG_ShowChosenFile(GetItem(kSourceList), spec);
    SelectListEntry(kSourceList, 0);
    return spec;
}

void DMRG_MergeDialog::TakeSource() {
    const ASInt32 index = GetSelectedListEntry(kSourceList);
    if (index > 0 && static_cast<size_t>(index) <= m_openDocs.size())
        m_source = DMRG_DocHolder(m_openDocs[static_cast<size_t>(index - 1)]);
    else
        m_source = DMRG_DocHolder(m_browsed, true, false);
}

bool DMRG_MergeDialog::Validate() {
    try {
        TakeSource();
    } catch (const GLIB_Exception& e) {
        // A browsed file that cannot be opened: said here, as the callback
        // guard of a dialog inside a command reports nothing itself.
        GLIB_TRACE(GLIB_TRACE_ERROR, "The chosen file cannot be opened: " << e.GetDeveloperMessageNarrow());
        ADMC_AlertErrorId(10029);
        return false;
    }
    if (m_source.GetName() == m_target.GetName() && m_source.GetPath() == m_target.GetPath()) {
        EnableItem(kMerge, false, true);
        ADMC_AlertNoteId(10030);
        return false;
    }
    try {
        MNTF_MatchPages(m_source.GetDoc(), m_target.GetDoc(), m_pairs);
    } catch (const GLIB_Exception& e) {
        // Another failure is a page that cannot be read: said with what
        // could not be read (the file, the page, the object), as the merge
        // says what stops it.
        if (e.GetCode() == 1566501 || e.GetCode() == 1566502) {
            ADMC_AlertErrorId(e.GetCode() == 1566501 ? 10034 : 10035);
            return false;
        }
        std::string name = m_target.GetName();
        try {
            PDFU_PageScan scan(m_source.GetDoc());
        } catch (const GLIB_Exception&) {
            name = m_source.GetName();
        }
        ADMC_AlertError(
            MNTF_FormatReportText(ADMC_LoadString(10037), {name + ": " + e.GetDeveloperMessageNarrow()}));
        return false;
    }
    // Pages that cannot be laid one over the other are refused here, as a
    // count that differs is, not by the merge when it reaches them.
    const std::vector<MNTF_UnequalPair> unequal =
        MNTF_UnequalPairs(m_source.GetDoc(), m_target.GetDoc(), m_pairs, m_pairs.size());
    if (!unequal.empty()) {
        ADMC_AlertError(UnequalPagesText(unequal, m_source.GetName(), m_target.GetName()));
        return false;
    }
    const bool inSource = DMRG_HasHeidelbergTraps(m_source.GetDoc());
    const bool inTarget = DMRG_HasHeidelbergTraps(m_target.GetDoc());
    if (!inSource && !inTarget) {
        GLIB_TRACE(GLIB_TRACE_INFO, "No Heidelberg traps in an input document.");
        return true;
    }
    GLIB_TRACE(GLIB_TRACE_INFO, "Found Heidelberg traps in an input document.");
    std::string question = inSource && inTarget
                               ? ADMC_LoadString(10053)
                               : ADMC_FormatString(10052, (inSource ? m_source : m_target).GetName());
    return ADMC_AskYesNo(question);
}
